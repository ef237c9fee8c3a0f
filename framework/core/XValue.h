#pragma once
// One boxed value: an event argument, a message body, a log value.
//
// It keeps the exact type it was made from: an int stays an int32, a bool a bool, text a
// std::string. Reading it as another type throws XInvalidCastException; reading an empty
// value gives the type's default. Handles to engine objects are kept as
// Ref<engine::Object> and shared framework objects as shared_ptr<XObject>, so they read
// back as any base or derived class the target really is.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "framework/core/XException.h"
#include "framework/core/XObject.h"

namespace Corvel {

class XValue;

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<engine::Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsSharedXObject : std::false_type {};
template <class T>
struct IsSharedXObject<std::shared_ptr<T>> : std::is_base_of<XObject, T> {};

// The type a value of T is stored as.
template <class T>
auto Normalise(T&& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                  std::is_same_v<D, std::string_view>)
        return std::string(value);
    else if constexpr (IsRef<D>::value)
        return engine::Ref<engine::Object>(value);
    else if constexpr (std::is_pointer_v<D> &&
                       std::is_base_of_v<engine::Object,
                                         std::remove_cv_t<std::remove_pointer_t<D>>>)
        return engine::Ref<engine::Object>(
            const_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(value));
    else if constexpr (IsShared<D>::value) {
        if constexpr (std::is_base_of_v<XObject, typename IsShared<D>::Target>)
            return std::shared_ptr<XObject>(value);
        else
            return D(std::forward<T>(value));
    } else
        return D(std::forward<T>(value));
}
}  // namespace detail

class XValue {
public:
    XValue() = default;
    XValue(std::nullptr_t) {}
    // The constraint keeps copies and moves of an XValue off this constructor; the static
    // check does not read constraints, hence the exception.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload)
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, XValue> &&
             !std::is_same_v<std::decay_t<T>, std::nullptr_t>) XValue(T&& value) {
        auto stored = detail::Normalise(std::forward<T>(value));
        using S = decltype(stored);
        if constexpr (detail::IsRef<S>::value) {
            if (stored.IsNull()) return;
        } else if constexpr (detail::IsShared<S>::value) {
            if (!stored) return;
        }
        m_value = std::move(stored);
        m_text = &TextOf<S>;
    }
    // NOLINTEND(bugprone-forwarding-reference-overload)

    // True for an empty reference (nothing stored, or a null handle or pointer).
    bool IsNull() const { return !m_value.has_value(); }
    const std::type_info& Type() const { return m_value.type(); }
    // The simple name of the stored type, "null" when empty.
    std::string TypeName() const;

    template <class T>
    bool Is() const;

    // The value as a T; the default of T when empty; XInvalidCastException on a mismatch.
    template <class T>
    T As() const;

    // The value's text form ("null" when empty, "True"/"False" for bools).
    std::string ToString() const { return m_text ? m_text(m_value) : "null"; }
    // The value as the formatter's argument, keeping numbers numeric.
    engine::FormatArg ToFormatArg() const;

    const std::any& Raw() const { return m_value; }

private:
    template <class S>
    static std::string TextOf(const std::any& value);

    [[noreturn]] void ThrowCast(const std::string& wanted) const;

    std::any m_value;
    std::string (*m_text)(const std::any&) = nullptr;
};

using XValues = std::vector<XValue>;

// A readable name of a stored type: "int", "bool", "string", "float", or the class name.
std::string ValueTypeName(const std::type_info& type);
template <class T>
std::string ValueTypeName() {
    return ValueTypeName(typeid(T));
}

// Text of an object handle: the object's name, or "null".
std::string ObjectText(const engine::Ref<engine::Object>& ref);
std::string SharedObjectText(const std::shared_ptr<XObject>& object);
std::string ValuesText(const XValues& values);

template <class S>
std::string XValue::TextOf(const std::any& value) {
    const S& v = *std::any_cast<S>(&value);
    if constexpr (std::is_same_v<S, std::string>)
        return v;
    else if constexpr (std::is_same_v<S, bool> || std::is_arithmetic_v<S> || std::is_enum_v<S>)
        return engine::FormatValue(engine::ToFormatArg(v));
    else if constexpr (std::is_same_v<S, engine::Ref<engine::Object>>)
        return ObjectText(v);
    else if constexpr (std::is_same_v<S, std::shared_ptr<XObject>>)
        return SharedObjectText(v);
    else if constexpr (std::is_same_v<S, XValues>)
        return ValuesText(v);
    else if constexpr (requires { v.ToString(); })
        return v.ToString();
    else if constexpr (requires { v->ToString(); })
        return v ? v->ToString() : std::string("null");
    else
        return engine::TypeName<S>();
}

template <class T>
bool XValue::Is() const {
    if (IsNull()) return false;
    try {
        (void)As<T>();
        return true;
    } catch (const XInvalidCastException&) {
        return false;
    }
}

template <class T>
T XValue::As() const {
    if (IsNull()) return T{};
    if constexpr (detail::IsRef<T>::value) {
        using U = typename detail::IsRef<T>::Target;
        auto* ref = std::any_cast<engine::Ref<engine::Object>>(&m_value);
        if (!ref) ThrowCast(ValueTypeName<U>());
        // A destroyed target reads as an empty handle: there is nothing left to cast.
        if (!ref->IsValid()) return T{};
        auto cast = ref->template As<U>();
        if (!cast.IsValid()) ThrowCast(ValueTypeName<U>());
        return cast;
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<engine::Object,
                                           std::remove_cv_t<std::remove_pointer_t<T>>>) {
        using U = std::remove_pointer_t<T>;
        return As<engine::Ref<std::remove_cv_t<U>>>().Get();
    } else if constexpr (detail::IsSharedXObject<T>::value) {
        using U = typename detail::IsShared<T>::Target;
        auto* shared = std::any_cast<std::shared_ptr<XObject>>(&m_value);
        if (!shared) ThrowCast(ValueTypeName<U>());
        auto cast = std::dynamic_pointer_cast<U>(*shared);
        if (!cast) ThrowCast(ValueTypeName<U>());
        return cast;
    } else {
        auto* exact = std::any_cast<T>(&m_value);
        if (!exact) ThrowCast(ValueTypeName<T>());
        return *exact;
    }
}

}  // namespace Corvel
