#pragma once
// The registry of views by name. An entry knows the view's scene object (placed in the
// scene in advance) or the resource path of a template the view is cloned from on first use.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Corvel {

class XUIInfo {
public:
    // Loads the template at a resource path and returns a live clone of it, or nullptr
    // when the path names no template. Without one, the engine's resources serve.
    using TemplateLoader = std::function<engine::GameObject*(const std::string& path)>;

    // Absent for a pre-placed view.
    const std::optional<std::string>& Path() const { return m_path; }
    const std::string& Name() const { return m_name; }
    // The view's object once known; empty before a path entry was loaded.
    const engine::Ref<engine::GameObject>& UIObject() const { return m_uiObject; }

    // Clones the view's object from Path; a missing path or template is an XAssertException.
    void Load();
    // "Path : {0} Name : {1}".
    std::string ToString() const;

    static void RegisterInfo(engine::GameObject& ui);
    static void RegisterInfo(const std::string& uiPath);
    // The entry of that name, or nullptr.
    static std::shared_ptr<XUIInfo> GetUIInfo(const std::string& name);

    static void SetTemplateLoader(TemplateLoader loader);
    // Forgets every entry: for a process that starts over with a new world (tests, tools).
    static void Clear();

private:
    explicit XUIInfo(const std::string& path);
    explicit XUIInfo(engine::GameObject& ui);
    static std::map<std::string, std::shared_ptr<XUIInfo>>& InfoMap();
    static TemplateLoader& Loader();

    std::optional<std::string> m_path;
    std::string m_name;
    engine::Ref<engine::GameObject> m_uiObject;
};

}  // namespace Corvel
