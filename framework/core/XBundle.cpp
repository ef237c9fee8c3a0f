/*
 * Stores each value in one map under its key, whatever its kind, so setting a key again replaces
 * both value and kind.
 */
#include "framework/core/XBundle.h"

#include "engine/core/Format.h"
#include "framework/core/DictionaryExtension.h"
#include "framework/core/XException.h"

namespace Corvel {

std::shared_ptr<XBundle> XBundle::Create() {
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<XBundle> bundle(new XBundle());
    bundle->Init();
    return bundle;
}

void XBundle::SetInt(const std::string& key, int32_t value) {
    DictionaryExtension::AddOrReplace(m_dataMap, key, Value(value));
}
void XBundle::SetBool(const std::string& key, bool value) {
    DictionaryExtension::AddOrReplace(m_dataMap, key, Value(value));
}
void XBundle::SetString(const std::string& key, std::string value) {
    DictionaryExtension::AddOrReplace(m_dataMap, key, Value(std::move(value)));
}
void XBundle::SetBundle(const std::string& key, std::shared_ptr<XBundle> value) {
    // An empty bundle reference is an empty value, as for an absent key.
    DictionaryExtension::AddOrReplace(m_dataMap, key, value ? Value(std::move(value)) : Value());
}

void XBundle::ThrowCast(const std::string& key, const Value& stored, const char* wanted) {
    // Indexed by the variant's alternative, so the names must keep the order of Value's types: an
    // int read as a string has index 1 and is reported as "int".
    static const char* const kinds[] = {"null", "int", "bool", "string", "bundle"};
    throw XInvalidCastException(engine::Format(
        "Specified cast is not valid: the bundle key \"{0}\" holds a {1} and was read as a {2}. "
        "Read it with the getter of the kind it was set with.",
        key, kinds[stored.index()], wanted));
}

}  // namespace Corvel
