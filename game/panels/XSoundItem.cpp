/*
 * Keeps the icon in step with the game model, which holds the on/off state: this component stores
 * no copy, so each redraw asks the model again.
 */
#include "game/panels/XSoundItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XSoundItem);

namespace {
constexpr const char* kMusic = "Music";
}  // namespace

void XSoundItem::Reflect(engine::TypeBuilder<XSoundItem>& type) {
    type.Field("m_soundOpen", &XSoundItem::m_soundOpen)
        .Field("m_soundClose", &XSoundItem::m_soundClose)
        .Method("OnSelect", &XSoundItem::OnSelect)
        .Method("UpdateSound", &XSoundItem::UpdateSound);
}

void XSoundItem::Awake() {
    m_image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
}

void XSoundItem::OnSelect() {
    auto& model = XGame::GetModel<XModelGame>();
    // Flipped first, because the event below is chosen from the new value: on becomes off, then
    // "StopMusic" goes out.
    model.SetIsOpenSound(!model.IsOpenSound());
    // The music follows the switch at once; effects are asked for only while it is on.
    XGame::Controller().SendEvent(model.IsOpenSound() ? "PlayMusic" : "StopMusic",
                                  std::string(kMusic));
    UpdateSound();
}

void XSoundItem::UpdateSound() {
    // Without an Image on the object the setting still flips; only the icon is skipped.
    if (!m_image) return;
    m_image->SetSprite(XGame::GetModel<XModelGame>().IsOpenSound() ? m_soundOpen : m_soundClose);
}
