#pragma once
// How component fields are read from and written to template data.
//
// Each supported field type has a ReadField/WriteField overload. Readers throw through
// FieldReader::Fail, which names the file and the JSON path. Add an overload pair here
// (declared) and in a .cpp of the layer that owns the type to support a new type.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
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
    // The resource a value names (a resource path such as "ui/star"), loaded as `type`;
    // empty for null. Fails when it is missing or cannot be loaded.
    virtual std::shared_ptr<void> LoadResource(const Json& value, const std::type_info& type);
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
    virtual void WriteReference(const Object* target, Json& out) = 0;
    // Writes a resource held by a field; the default writes null.
    virtual void WriteResource(const std::shared_ptr<void>& asset, const std::type_info& type,
                               Json& out);
};

// How a value reads in messages: "a number", "a string", "null", ...
const char* JsonKind(const Json& value);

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
// The T on `target`: the target itself, or for component types the first T component of
// a referenced object; nullptr with `error` set when there is none.
Object* CastReference(Object* target, const std::type_info& wanted, Object* (*cast)(Object*),
                      std::string& error);
}  // namespace detail

template <class T>
void ReadField(const Json& value, Ref<T>& out, FieldReader& reader) {
    Object* target = reader.ResolveReference(value);
    if (!target) {
        out = Ref<T>();
        return;
    }
    std::string error;
    Object* cast = detail::CastReference(
        target, typeid(T), [](Object* o) -> Object* { return dynamic_cast<T*>(o); }, error);
    if (!cast) reader.Fail(error);
    out = Ref<T>(dynamic_cast<T*>(cast));
}
template <class T>
void WriteField(Json& out, const Ref<T>& value, FieldWriter& writer) {
    writer.WriteReference(value.Get(), out);
}

// Shared resources (sprites, clips, texts, templates), named by their resource path.
template <class T>
requires(!std::is_const_v<T>) void ReadField(const Json& value, std::shared_ptr<T>& out,
                                             FieldReader& reader) {
    out = std::static_pointer_cast<T>(reader.LoadResource(value, typeid(T)));
}
template <class T>
requires(!std::is_const_v<T>) void WriteField(Json& out, const std::shared_ptr<T>& value,
                                              FieldWriter& writer) {
    writer.WriteResource(std::static_pointer_cast<void>(value), typeid(T), out);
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
        reader.PushPath(std::to_string(i));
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
