/*
 * Turns the scene's list of pre-placed views into registry entries when the component wakes; a
 * slot without a live view is logged and skipped, and the rest still register.
 */
#include "framework/ui/XUIRegister.h"

#include "engine/core/GameObject.h"
#include "framework/log/XLog.h"
#include "framework/ui/XUIInfo.h"

namespace Corvel {

ENGINE_REGISTER_COMPONENT(XUIRegister);

void XUIRegister::Reflect(engine::TypeBuilder<XUIRegister>& type) {
    type.Field("m_views", &XUIRegister::m_views);
}

void XUIRegister::Awake() {
    for (size_t i = 0; i < m_views.size(); ++i) {
        XView* view = m_views[i].Get();
        if (!view) {
            XLog::Error(
                this,
                "XUIRegister m_views[{0}] names no live view: set it to an XView of the scene.", i);
            continue;
        }
        // Hidden before registration, so a view refused for a duplicate name is hidden too.
        // XView::OnEnter activates the object again.
        view->GetGameObject().SetActive(false);
        XUIInfo::RegisterInfo(view->GetGameObject());
    }
}

}  // namespace Corvel
