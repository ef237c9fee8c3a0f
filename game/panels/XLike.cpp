#include "game/panels/XLike.h"

#include "engine/app/Platform.h"
#include "engine/core/GameObject.h"

#ifndef TAPFALL_STORE_URL
#define TAPFALL_STORE_URL ""
#endif

ENGINE_REGISTER_COMPONENT(XLike);

void XLike::Reflect(engine::TypeBuilder<XLike>& type) {
    type.Method("OnClick", &XLike::OnClick);
}

std::string XLike::StoreUrl() {
    return TAPFALL_STORE_URL;
}

void XLike::Start() {
    m_button = engine::Ref<engine::Button>(GetComponent<engine::Button>());
    if (m_button) m_button->OnClick().AddListener([this] { OnClick(); });
}

void XLike::OnClick() {
    engine::OpenURL(StoreUrl());
}
