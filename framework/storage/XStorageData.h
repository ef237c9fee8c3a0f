#pragma once
// Base of every record the storage manager keeps, and how a record names its stored values.
//
// C++ has no reflection, so a record lists its stored values once, in declaration order
// (a base class's values first):
//
//   class XGameData : public Corvel::XStorageData {
//   public:
//       int32_t LevelId = 0;
//       bool IsOpenSound = false;
//       static constexpr auto StorageFields() {
//           return std::tuple{Corvel::XStorageField{"LevelId", &XGameData::LevelId},
//                             Corvel::XStorageField{"IsOpenSound", &XGameData::IsOpenSound}};
//       }
//   };
//
// A derived record starts its list with std::tuple_cat(Base::StorageFields(), ...).
// Stored value types: 32-bit integers, booleans and text.

#include <concepts>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

namespace Corvel {

class XStorageData {
public:
    virtual ~XStorageData() = default;
};

template <class T>
concept XStorableValue =
    std::same_as<T, int32_t> || std::same_as<T, bool> || std::same_as<T, std::string>;

template <class Record, XStorableValue Value>
struct XStorageField {
    const char* name;
    Value Record::*member;
};

template <class Record, class Value>
XStorageField(const char*, Value Record::*) -> XStorageField<Record, Value>;

template <class T>
concept XStorageRecord =
    std::derived_from<T, XStorageData> && std::default_initializable<T> && requires {
    T::StorageFields();
};

// Calls visit(name, value) for every stored value of the record, in stored order.
template <XStorageRecord T, class Record, class Visit>
requires std::same_as<std::remove_const_t<Record>, T>
void VisitStorageFields(Record& record, Visit&& visit) {
    std::apply([&](const auto&... field) { (visit(field.name, record.*(field.member)), ...); },
               T::StorageFields());
}

}  // namespace Corvel
