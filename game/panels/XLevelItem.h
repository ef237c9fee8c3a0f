#pragma once
// One level button: shows its number when the level is playable, a lock otherwise.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class XLevelItem : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XLevelItem>& type);

    int m_id = 0;
    engine::Ref<engine::Button> m_button;
    engine::Ref<engine::Text> m_idText;
    engine::Ref<engine::GameObject> m_lock;

    // A locked button keeps its old text, hidden.
    void InitLevel(int id);
    // Bound to the button: sends "SelectLevel" with m_id.
    void OnSelect();
};
