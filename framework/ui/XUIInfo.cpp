/*
 * Keeps a process-wide map from view name to entry and turns a path entry into a live object on
 * demand. Registration builds an entry and stores it unless its name is taken; lookup returns a
 * shared pointer to it, and Load later fills in the object of an entry that has only a path. The
 * map and the template loader are function-local statics, built at first use, so they are ready
 * whatever order other statics initialise in.
 */
#include "framework/ui/XUIInfo.h"

#include "engine/core/Format.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "framework/core/ObjectExtension.h"
#include "framework/log/XLog.h"

namespace Corvel {

XUIInfo::XUIInfo(const std::string& path) : m_path(path) {
    // The name is what follows the last slash: "UI/Panels/Main" gives "Main", and "Main" stays
    // "Main". Two paths with the same last part therefore compete for one name.
    auto slash = path.rfind('/');
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// m_path stays empty here, so calling Load on such an entry fails its first assertion.
XUIInfo::XUIInfo(engine::GameObject& ui) : m_name(ui.Name()), m_uiObject(&ui) {}

std::map<std::string, std::shared_ptr<XUIInfo>>& XUIInfo::InfoMap() {
    static std::map<std::string, std::shared_ptr<XUIInfo>> map;
    return map;
}

XUIInfo::TemplateLoader& XUIInfo::Loader() {
    static TemplateLoader loader;
    return loader;
}

namespace {
// The template at a resource path, cloned; nullptr when the path names no template.
engine::GameObject* LoadFromResources(const std::string& path) {
    std::string error;
    auto found = engine::Resources::TryLoad(path, typeid(engine::Template), error);
    // The text in error goes no further; Load's assertion reports the failure with the view's name
    // and path.
    if (!found) return nullptr;
    return &engine::Instantiate(*std::static_pointer_cast<engine::Template>(found));
}
}  // namespace

void XUIInfo::SetTemplateLoader(TemplateLoader loader) {
    Loader() = std::move(loader);
}

void XUIInfo::Clear() {
    // Only the entries go; a template loader set earlier stays in force.
    InfoMap().clear();
}

void XUIInfo::Load() {
    ObjectExtension::Assert(this, m_path.has_value(),
                            "Load UIObject Error. Because the Path == null");
    // A loader that was set replaces the engine's resources: when it returns nullptr,
    // LoadFromResources is not tried.
    engine::GameObject* clone = Loader() ? Loader()(*m_path) : LoadFromResources(*m_path);
    ObjectExtension::Assert(this, clone != nullptr,
                            "Load UIInfo Error. Because the {0} view path {1} no exists.", m_name,
                            *m_path);
    m_uiObject = engine::Ref<engine::GameObject>(clone);
}

std::string XUIInfo::ToString() const {
    return engine::Format("Path : {0} Name : {1}", m_path.value_or(std::string()), m_name);
}

void XUIInfo::RegisterInfo(engine::GameObject& ui) {
    std::shared_ptr<XUIInfo> info(new XUIInfo(ui));
    if (InfoMap().contains(info->Name())) {
        XLog::Error("Register UIInfo Error. Because the {0} name has exist.", info->Name());
        return;
    }
    InfoMap().emplace(info->Name(), info);
}

void XUIInfo::RegisterInfo(const std::string& uiPath) {
    std::shared_ptr<XUIInfo> info(new XUIInfo(uiPath));
    // The first registration of a name wins; a later one is logged and dropped.
    if (InfoMap().contains(info->Name())) {
        XLog::Error("Register UI Info Failed. because the {0} name has exist.", info->Name());
        return;
    }
    InfoMap().emplace(info->Name(), info);
}

std::shared_ptr<XUIInfo> XUIInfo::GetUIInfo(const std::string& name) {
    auto it = InfoMap().find(name);
    return it == InfoMap().end() ? nullptr : it->second;
}

}  // namespace Corvel
