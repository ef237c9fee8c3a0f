#pragma once
// Placement of a GameObject in its parent's space, and the hierarchy itself.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Transform : public Component {
public:
    Transform* Parent() const { return m_parent; }
    // Re-parents (nullptr: to the root). With worldPositionStays the world position,
    // rotation and scale are kept; otherwise the local ones are.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform& GetChild(int index) const;
    // The first direct child with this name, or nullptr.
    Transform* FindChild(std::string_view name) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform& ancestor) const;

    glm::vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(glm::vec3 p) { m_localPosition = p; }
    glm::quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(glm::quat r) { m_localRotation = r; }
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(glm::vec3 s) { m_localScale = s; }

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;
    void SetRotation(glm::quat world);
    // World scale as the product of the local scales up the chain (exact without rotation).
    glm::vec3 LossyScale() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    // Visits the direct children; changing this child list while it is walked throws.
    template <class F>
    void ForEachChild(F&& visit) const {
        WalkGuard guard(*this);
        for (Transform* child : m_children) visit(*child);
    }

private:
    friend class GameObject;
    friend class World;

    struct WalkGuard {
        explicit WalkGuard(const Transform& t) : t(t) { ++t.m_walkers; }
        ~WalkGuard() { --t.m_walkers; }
        const Transform& t;
    };
    void CheckNotWalked(const char* what) const;
    // The list this transform sits in: its parent's children, or the world's roots.
    std::vector<Transform*>& SiblingList() const;

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    // Hierarchy links are kept consistent by the world: an object's children are
    // destroyed with it, and a destroyed object is unlinked before it is freed.
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    mutable int m_walkers = 0;
};

}  // namespace engine
