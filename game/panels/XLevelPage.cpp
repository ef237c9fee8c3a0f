/*
 * Collects the buttons below the page, inactive ones included, and numbers them by list position,
 * so an empty reference still uses up its number.
 */
#include "game/panels/XLevelPage.h"

#include "engine/core/GameObject.h"

ENGINE_REGISTER_COMPONENT(XLevelPage);

void XLevelPage::Reflect(engine::TypeBuilder<XLevelPage>&) {}

void XLevelPage::Awake() {
    for (XLevelItem* item : GetGameObject().GetComponentsInChildren<XLevelItem>(true))
        m_items.emplace_back(item);
}

void XLevelPage::InitLevel(int levelId) {
    for (int i = 0; i < ItemCount(); ++i)
        if (XLevelItem* item = m_items[i].Get()) item->InitLevel(levelId + i);
}
