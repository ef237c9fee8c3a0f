#pragma once
// One page of level buttons. The buttons are the XLevelItem components below the page,
// taken once when the page is created: the page must be active by then.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/panels/XLevelItem.h"

class XLevelPage : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XLevelPage>& type);

    void Awake() override;

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<engine::Ref<XLevelItem>>& Items() const { return m_items; }

    // Numbers the buttons levelId, levelId + 1, ... in hierarchy order.
    void InitLevel(int levelId);

private:
    std::vector<engine::Ref<XLevelItem>> m_items;
};
