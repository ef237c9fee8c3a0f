/*
 * Converts component fields to and from JSON. The readers check a value's kind, and where needed
 * its length or range, and report a mismatch through FieldReader::Fail, which throws and so ends
 * the read; the writers produce matching shapes. The container, enum and reference templates build
 * on these overloads and on the small array helpers, which spare them the full JSON header.
 * CastReference turns the object a reference resolved to into the type the field wants.
 */
#include "engine/core/FieldCodec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

const char* JsonKind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        // Both integer kinds read alike, but 1.0 is "a number", so the int reader refuses it with
        // "expected an integer, found a number".
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

namespace {

// Fail must not return: an override that did would run into the unreachable marker, which is
// undefined behaviour.
[[noreturn]] void WrongType(const Json& v, const char* wanted, FieldReader& reader) {
    reader.Fail(std::string("expected ") + wanted + ", found " + JsonKind(v));
    __builtin_unreachable();
}

// JSON numbers beyond the float range would silently become infinities.
float CheckedFloat(const Json& value, FieldReader& reader) {
    double d = value.get<double>();
    // Written as a negated <= so that NaN, for which <= is false, fails as well. 1e39 is refused,
    // while 1e-50 passes and becomes 0.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        reader.Fail("the number " + value.dump() + " is out of range for a 32-bit float");
    return static_cast<float>(d);
}

template <int N, class V>
void ReadVector(const Json& value, V& out, FieldReader& reader, const char* wanted) {
    if (!value.is_array() || value.size() != N) {
        if (value.is_array())
            reader.Fail(std::string("expected ") + wanted + ", found an array of " +
                        std::to_string(value.size()));
        WrongType(value, wanted, reader);
    }
    for (int i = 0; i < N; ++i) {
        if (!value[i].is_number()) {
            // No PopPath follows, because WrongType throws with this index in the path.
            reader.PushPath(std::to_string(i));
            WrongType(value[i], "a number", reader);
        }
        out[i] = CheckedFloat(value[i], reader);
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
    // is_number_integer accepts unsigned values too. They are checked before the signed
    // conversion, where 18446744073709551615 would turn into -1 and pass as an int. The signed
    // check below then catches values such as -3000000000.
    if (value.is_number_unsigned() &&
        value.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max()))
        reader.Fail("the integer " + value.dump() + " is out of range");
    auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        reader.Fail("the integer " + value.dump() + " is out of range");
    out = static_cast<int>(v);
}

void ReadField(const Json& value, float& out, FieldReader& reader) {
    if (!value.is_number()) WrongType(value, "a number", reader);
    out = CheckedFloat(value, reader);
}

void ReadField(const Json& value, double& out, FieldReader& reader) {
    if (!value.is_number()) WrongType(value, "a number", reader);
    out = value.get<double>();
}

void ReadField(const Json& value, std::string& out, FieldReader& reader) {
    if (!value.is_string()) WrongType(value, "a string", reader);
    out = value.get<std::string>();
}

void ReadField(const Json& value, glm::vec2& out, FieldReader& reader) {
    ReadVector<2>(value, out, reader, "an array of 2 numbers");
}
void ReadField(const Json& value, glm::vec3& out, FieldReader& reader) {
    ReadVector<3>(value, out, reader, "an array of 3 numbers");
}
void ReadField(const Json& value, glm::vec4& out, FieldReader& reader) {
    ReadVector<4>(value, out, reader, "an array of 4 numbers");
}

// Quaternions are written [x, y, z, w].
void ReadField(const Json& value, glm::quat& out, FieldReader& reader) {
    // Read through a vec4 because glm::quat's constructor takes w first: [0, 0, 0, 1] becomes the
    // identity rotation.
    glm::vec4 v;
    ReadVector<4>(value, v, reader, "an array of 4 numbers (x, y, z, w)");
    out = glm::quat(v.w, v.x, v.y, v.z);
}

void WriteField(Json& out, const bool& value, FieldWriter&) {
    out = value;
}
void WriteField(Json& out, const int& value, FieldWriter&) {
    out = value;
}
// A float is stored as a double, which holds it exactly, so a finite value reads back unchanged.
void WriteField(Json& out, const float& value, FieldWriter&) {
    out = value;
}
void WriteField(Json& out, const double& value, FieldWriter&) {
    out = value;
}
void WriteField(Json& out, const std::string& value, FieldWriter&) {
    out = value;
}
void WriteField(Json& out, const glm::vec2& value, FieldWriter&) {
    WriteVector<2>(out, value);
}
void WriteField(Json& out, const glm::vec3& value, FieldWriter&) {
    WriteVector<3>(out, value);
}
void WriteField(Json& out, const glm::vec4& value, FieldWriter&) {
    WriteVector<4>(out, value);
}
void WriteField(Json& out, const glm::quat& value, FieldWriter&) {
    // Named members fix the order the reader expects; indexing would follow GLM's configured
    // storage layout.
    out = Json::array({value.x, value.y, value.z, value.w});
}

std::shared_ptr<void> FieldReader::LoadResource(const Json&, const std::type_info& type) {
    Fail("this reader cannot load resources (a " + SimpleTypeName(type) +
         " field); load it through a template");
    __builtin_unreachable();
}

void FieldWriter::WriteResource(const std::shared_ptr<void>&, const std::type_info&, Json& out) {
    out = nullptr;
}

size_t JsonArraySize(const Json& value, FieldReader& reader) {
    if (!value.is_array()) WrongType(value, "an array", reader);
    return value.size();
}
// index must be below JsonArraySize: the const operator[] does not report an index out of range.
const Json& JsonArrayAt(const Json& value, size_t index) {
    return value[index];
}
void JsonMakeArray(Json& out) {
    out = Json::array();
}

// Appends a null for the caller to overwrite. The reference lasts only until the next append,
// which may move the elements, so an element must be written fully before the next is added.
Json& JsonAppend(Json& array) {
    array.push_back(nullptr);
    return array.back();
}

namespace detail {
Object* CastReference(Object* target, const std::type_info& wanted, Object* (*cast)(Object*),
                      std::string& error) {
    // A target that already is the wanted type is taken as it stands; the steps below only go
    // between a component and its object. Each nullptr return sets error first.
    if (Object* direct = cast(target)) return direct;
    const std::string wantedName = SimpleTypeName(wanted);
    if (auto* c = dynamic_cast<Component*>(target)) {
        // A reference to one particular component means that component, never a sibling.
        if (wanted == typeid(GameObject)) return &c->GetGameObject();
        error = "the reference names a " + SimpleTypeName(typeid(*c)) + " of object \"" +
                c->GetGameObject().Name() + "\", not a " + wantedName;
        return nullptr;
    }
    // A component-typed field that references an object takes that object's first such component.
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        // Destroyed components can still be listed, so they are passed over and the first live
        // match is taken.
        for (auto& c : go->Components())
            if (!c->IsDestroyed())
                if (Object* hit = cast(c.get())) return hit;
        error = "the reference names object \"" + go->Name() + "\", which has no " + wantedName +
                " component";
        return nullptr;
    }
    error = "the reference names something that is not a " + wantedName;
    return nullptr;
}
}  // namespace detail

}  // namespace engine
