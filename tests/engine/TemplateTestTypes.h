#pragma once
// Small registered components for the template and resource tests. Their names start
// with "Tpl" so they never meet the game's own components.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/resources/Resources.h"

// A component with one field of every kind the format has. Awake records what it saw.
class TplMover : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TplMover>& type);
    static inline int awakeCount = 0;

    float m_speed = 1.0f;
    int m_count = 0;
    bool m_loop = false;
    std::string m_label;
    glm::vec3 m_offset{0.0f};
    std::vector<int> m_steps;
    engine::Ref<engine::GameObject> m_target;
    engine::Ref<TplMover> m_other;
    engine::Ref<engine::Transform> m_anchor;
    std::shared_ptr<engine::TextAsset> m_text;

    // What Awake saw.
    float speedAtAwake = -1.0f;
    bool otherValidAtAwake = false;
    void Awake() override {
        ++awakeCount;
        speedAtAwake = m_speed;
        otherValidAtAwake = m_other.IsValid();
    }
};

// Like a map and its groups: collects the movers below it and hides its children in Awake.
class TplGroup : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TplGroup>& type);

    bool m_hideChildren = false;
    std::vector<engine::Ref<TplMover>> m_movers;

    int collectedAtAwake = -1;
    int moversListedAtAwake = -1;
    void Awake() override {
        collectedAtAwake =
            static_cast<int>(GetGameObject().GetComponentsInChildren<TplMover>(true).size());
        moversListedAtAwake = static_cast<int>(m_movers.size());
        if (m_hideChildren)
            for (int i = 0; i < GetTransform().ChildCount(); ++i)
                GetTransform().GetChild(i).GetGameObject().SetActive(false);
    }
};

// A registered base and a derived type that inherits its field.
class TplShape : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TplShape>& type);
    virtual ~TplShape() = default;
    float m_size = 1.0f;
};
class TplBox : public TplShape {
public:
    static void Reflect(engine::TypeBuilder<TplBox>& type);
    glm::vec3 m_extent{1.0f};
};

// Works only with the references it declares required.
class TplNeeds : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TplNeeds>& type);
    engine::Ref<engine::GameObject> m_target;
    std::vector<engine::Ref<engine::GameObject>> m_list;
    float m_optional = 0.0f;
};

// Never registered: cloning an object that carries one must fail loudly.
class TplUnregistered : public engine::Component {};
