#pragma once
// The sound switch: flips the stored sound setting and shows the matching icon.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

class XSoundItem : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XSoundItem>& type);

    std::shared_ptr<engine::Sprite> m_soundOpen;
    std::shared_ptr<engine::Sprite> m_soundClose;

    void Awake() override;
    // The setting may have changed elsewhere while the switch was hidden.
    void OnEnable() override { UpdateSound(); }

    void OnSelect();
    void UpdateSound();

private:
    engine::Ref<engine::Image> m_image;
};
