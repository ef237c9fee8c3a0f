/*
 * Closes the placeholder on a pointer release, going through its ad so that the closed handlers
 * run.
 */
#include "engine/services/internal/AdPlaceholder.h"

#include "engine/app/Input.h"
#include "engine/core/World.h"
#include "engine/services/InterstitialAd.h"

namespace engine {

void AdPlaceholder::LateUpdate() {
    // Shown in frame 10, it ignores releases until frame 11.
    if (GetWorld().GetTime().FrameCount() <= m_shownFrame) return;
    for (const PointerEvent& e : Input::Current().Events()) {
        if (e.kind != PointerEvent::Kind::Up) continue;
        if (auto ad = m_ad.lock())
            ad->Close();
        else
            engine::Destroy(GetGameObject());
        return;
    }
}

}  // namespace engine
