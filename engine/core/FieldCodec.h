#pragma once
// How component fields are read from and written to template data.
//
// Each supported field type has a ReadField/WriteField overload. Readers throw through
// FieldReader::Fail, which names the file and the JSON path. Add an overload pair here
// (declared) and in a .cpp of the layer that owns the type to support a new type.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

using Json = nlohmann::json;
class GameObject;
class Component;

// Supplied by the template loader: resolves references inside the tree and reports errors.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // The object or component a reference value names (an object when the reference
    // names one, a component when it names one); empty for null. Fails on a dangling one.
    virtual Object* ResolveReference(const Json& value) = 0;
    // Throws the loader's error naming the file and the JSON path of the current value.
    [[noreturn]] virtual void Fail(const std::string& what) = 0;
    // Descends into an array element or object member for error paths.
    virtual void PushPath(const std::string& segment) = 0;
    virtual void PopPath() = 0;
};

// Supplied by the template writer (and the cloner): turns a referenced object into data.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    virtual Json WriteReference(const Object* target) = 0;
};

void ReadField(const Json& value, bool& out, FieldReader& reader);
void ReadField(const Json& value, int& out, FieldReader& reader);
void ReadField(const Json& value, float& out, FieldReader& reader);
void ReadField(const Json& value, double& out, FieldReader& reader);
void ReadField(const Json& value, std::string& out, FieldReader& reader);
void ReadField(const Json& value, glm::vec2& out, FieldReader& reader);
void ReadField(const Json& value, glm::vec3& out, FieldReader& reader);
void ReadField(const Json& value, glm::vec4& out, FieldReader& reader);
void ReadField(const Json& value, glm::quat& out, FieldReader& reader);

void WriteField(Json& out, const bool& value, FieldWriter& writer);
void WriteField(Json& out, const int& value, FieldWriter& writer);
void WriteField(Json& out, const float& value, FieldWriter& writer);
void WriteField(Json& out, const double& value, FieldWriter& writer);
void WriteField(Json& out, const std::string& value, FieldWriter& writer);
void WriteField(Json& out, const glm::vec2& value, FieldWriter& writer);
void WriteField(Json& out, const glm::vec3& value, FieldWriter& writer);
void WriteField(Json& out, const glm::vec4& value, FieldWriter& writer);
void WriteField(Json& out, const glm::quat& value, FieldWriter& writer);

// Enumerations are stored as their integer value.
template <class E>
    requires std::is_enum_v<E>
void ReadField(const Json& value, E& out, FieldReader& reader) {
    int v = 0;
    ReadField(value, v, reader);
    out = static_cast<E>(v);
}
template <class E>
    requires std::is_enum_v<E>
void WriteField(Json& out, const E& value, FieldWriter& writer) {
    WriteField(out, static_cast<int>(value), writer);
}

// References to objects or components inside the same tree.
namespace detail {
// The T on `target`: the object itself, or for component types its first T component.
Object* CastReference(Object* target, const std::type_info& wanted,
                      Object* (*cast)(Object*), std::string& whatWasFound);
}  // namespace detail

template <class T>
void ReadField(const Json& value, Ref<T>& out, FieldReader& reader) {
    Object* target = reader.ResolveReference(value);
    if (!target) {
        out = Ref<T>();
        return;
    }
    std::string found;
    Object* cast = detail::CastReference(target, typeid(T),
                                         [](Object* o) -> Object* { return dynamic_cast<T*>(o); }, found);
    if (!cast) reader.Fail("the reference names " + found + ", which is not a " + TypeName<T>());
    out = Ref<T>(dynamic_cast<T*>(cast));
}
// Out of line so that users of Ref<T> fields need only the forward declaration of Json.
void WriteReference(Json& out, const Object* target, FieldWriter& writer);
template <class T>
void WriteField(Json& out, const Ref<T>& value, FieldWriter& writer) {
    WriteReference(out, value.Get(), writer);
}

// Arrays of any supported type.
size_t JsonArraySize(const Json& value, FieldReader& reader);  // fails unless an array
const Json& JsonArrayAt(const Json& value, size_t index);
void JsonMakeArray(Json& out);
Json& JsonAppend(Json& array);

template <class T>
void ReadField(const Json& value, std::vector<T>& out, FieldReader& reader) {
    size_t n = JsonArraySize(value, reader);
    out.clear();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        reader.PushPath("[" + std::to_string(i) + "]");
        ReadField(JsonArrayAt(value, i), out[i], reader);
        reader.PopPath();
    }
}
template <class T>
void WriteField(Json& out, const std::vector<T>& value, FieldWriter& writer) {
    JsonMakeArray(out);
    for (const T& v : value) WriteField(JsonAppend(out), v, writer);
}

}  // namespace engine
