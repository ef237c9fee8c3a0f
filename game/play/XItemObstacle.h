#pragma once
// Lays one continuous texture over neighbouring static blocks: u equals local x + 0.5 at
// every point, one repeat per unit.

#include "engine/core/Component.h"

class XItemObstacle : public engine::Component {
public:
    void Start() override;
};
