#include "engine/core/FieldCodec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
const char* KindOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

[[noreturn]] void WrongType(const Json& v, const char* wanted, FieldReader& reader) {
    reader.Fail(std::string("expected ") + wanted + ", found " + KindOf(v));
    __builtin_unreachable();
}

template <int N, class V>
void ReadVector(const Json& value, V& out, FieldReader& reader, const char* wanted) {
    if (!value.is_array() || value.size() != N) WrongType(value, wanted, reader);
    for (int i = 0; i < N; ++i) {
        if (!value[i].is_number()) WrongType(value, wanted, reader);
        out[i] = value[i].get<float>();
    }
}
template <int N, class V>
void WriteVector(Json& out, const V& v) {
    out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
}
}  // namespace

void ReadField(const Json& value, bool& out, FieldReader& reader) {
    if (!value.is_boolean()) WrongType(value, "a boolean", reader);
    out = value.get<bool>();
}

void ReadField(const Json& value, int& out, FieldReader& reader) {
    if (!value.is_number_integer()) WrongType(value, "an integer", reader);
    auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        reader.Fail("integer " + std::to_string(v) + " is out of range");
    out = static_cast<int>(v);
}

void ReadField(const Json& value, float& out, FieldReader& reader) {
    if (!value.is_number()) WrongType(value, "a number", reader);
    out = value.get<float>();
}

void ReadField(const Json& value, double& out, FieldReader& reader) {
    if (!value.is_number()) WrongType(value, "a number", reader);
    out = value.get<double>();
}

void ReadField(const Json& value, std::string& out, FieldReader& reader) {
    if (!value.is_string()) WrongType(value, "a string", reader);
    out = value.get<std::string>();
}

void ReadField(const Json& value, glm::vec2& out, FieldReader& reader) { ReadVector<2>(value, out, reader, "an array of 2 numbers"); }
void ReadField(const Json& value, glm::vec3& out, FieldReader& reader) { ReadVector<3>(value, out, reader, "an array of 3 numbers"); }
void ReadField(const Json& value, glm::vec4& out, FieldReader& reader) { ReadVector<4>(value, out, reader, "an array of 4 numbers"); }

// Quaternions are written [x, y, z, w].
void ReadField(const Json& value, glm::quat& out, FieldReader& reader) {
    glm::vec4 v;
    ReadVector<4>(value, v, reader, "an array of 4 numbers (x, y, z, w)");
    out = glm::quat(v.w, v.x, v.y, v.z);
}

void WriteField(Json& out, const bool& value, FieldWriter&) { out = value; }
void WriteField(Json& out, const int& value, FieldWriter&) { out = value; }
void WriteField(Json& out, const float& value, FieldWriter&) { out = value; }
void WriteField(Json& out, const double& value, FieldWriter&) { out = value; }
void WriteField(Json& out, const std::string& value, FieldWriter&) { out = value; }
void WriteField(Json& out, const glm::vec2& value, FieldWriter&) { WriteVector<2>(out, value); }
void WriteField(Json& out, const glm::vec3& value, FieldWriter&) { WriteVector<3>(out, value); }
void WriteField(Json& out, const glm::vec4& value, FieldWriter&) { WriteVector<4>(out, value); }
void WriteField(Json& out, const glm::quat& value, FieldWriter&) { out = Json::array({value.x, value.y, value.z, value.w}); }

size_t JsonArraySize(const Json& value, FieldReader& reader) {
    if (!value.is_array()) WrongType(value, "an array", reader);
    return value.size();
}
const Json& JsonArrayAt(const Json& value, size_t index) { return value[index]; }
void JsonMakeArray(Json& out) { out = Json::array(); }
void WriteReference(Json& out, const Object* target, FieldWriter& writer) {
    out = writer.WriteReference(target);
}
Json& JsonAppend(Json& array) {
    array.push_back(nullptr);
    return array.back();
}

namespace detail {
Object* CastReference(Object* target, const std::type_info& wanted, Object* (*cast)(Object*), std::string& found) {
    if (Object* direct = cast(target)) return direct;
    // A component-typed field that references an object takes that object's component.
    GameObject* go = dynamic_cast<GameObject*>(target);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(target)) go = &c->GetGameObject();
    }
    if (go && wanted != typeid(GameObject)) {
        for (auto& c : go->Components())
            if (!c->IsDestroyed())
                if (Object* hit = cast(c.get())) return hit;
    }
    if (go && wanted == typeid(GameObject)) return go;
    found = go ? "object \"" + go->Name() + "\"" : "an object";
    return nullptr;
}
}  // namespace detail

}  // namespace engine
