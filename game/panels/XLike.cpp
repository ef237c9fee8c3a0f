/*
 * Keeps one store address for the whole program and reads it at two moments: in Start, to decide
 * whether the button shows, and on a press, to open the page.
 */
#include "game/panels/XLike.h"

#include <utility>

#include "engine/app/Platform.h"
#include "engine/core/GameObject.h"

#ifndef TAPFALL_STORE_URL
#define TAPFALL_STORE_URL ""
#endif

ENGINE_REGISTER_COMPONENT(XLike);

void XLike::Reflect(engine::TypeBuilder<XLike>& type) {
    type.Method("OnClick", &XLike::OnClick);
}

namespace {
std::string& StoreUrlSetting() {
    static std::string url = TAPFALL_STORE_URL;
    return url;
}
}  // namespace

std::string XLike::StoreUrl() {
    return StoreUrlSetting();
}

void XLike::SetStoreUrl(std::string url) {
    StoreUrlSetting() = std::move(url);
}

void XLike::Start() {
    // Decided once: an address set after Start does not bring a hidden button back, while a
    // visible button opens the new one.
    if (StoreUrl().empty()) {
        GetGameObject().SetActive(false);
        return;
    }
    m_button = engine::Ref<engine::Button>(GetComponent<engine::Button>());
    if (m_button) m_button->OnClick().AddListener([this] { OnClick(); });
}

void XLike::OnClick() {
    engine::OpenURL(StoreUrl());
}
