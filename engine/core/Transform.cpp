/*
 * Stores placement relative to the parent and derives world values on demand by recursing up the
 * parent chain, so moving a parent needs no update below it. World setters convert back through
 * the parent before storing. Reordering and reparenting edit the sibling list, which is chosen by
 * m_parent, and throw while the affected parent's children are being walked.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/World.h"

namespace engine {

void Transform::CheckNotWalked(const char* what) const {
    // A count rather than a flag, so nested walks keep the list locked until the outermost one
    // ends.
    if (m_walkers > 0)
        throw std::logic_error(
            std::string(what) + " on the children of \"" + GetGameObject().Name() +
            "\" while they are being walked; change the hierarchy after the walk");
}

std::vector<Transform*>& Transform::SiblingList() const {
    return m_parent ? m_parent->m_children : GetWorld().m_roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // Starting at the new parent itself also rejects parenting to oneself. A cycle would make the
    // upward recursions endless.
    for (Transform* p = parent; p; p = p->m_parent)
        if (p == this)
            throw std::logic_error("cannot parent \"" + GetGameObject().Name() +
                                   "\" under its own descendant");
    // Both lists are about to change. Checking them before any edit means a throw leaves the
    // hierarchy as it was.
    if (m_parent) m_parent->CheckNotWalked("SetParent");
    if (parent) parent->CheckNotWalked("SetParent");

    // These depend on the old parent chain and must be read before m_parent changes.
    glm::vec3 worldPos = Position();
    glm::quat worldRot = Rotation();
    glm::vec3 worldScale = LossyScale();
    bool wasActive = GetGameObject().ActiveInHierarchy();

    // SiblingList follows m_parent, so the removal has to come before the assignment and the
    // insertion after it.
    auto& oldList = SiblingList();
    oldList.erase(std::find(oldList.begin(), oldList.end(), this));
    m_parent = parent;
    SiblingList().push_back(this);
    GetGameObject().RefreshActiveInHierarchy();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 parentScale = m_parent ? m_parent->LossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of 2 gives local 3. An axis the parent scales to zero
        // has no quotient and gets 0.
        m_localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0.0f,
                                 parentScale.y != 0 ? worldScale.y / parentScale.y : 0.0f,
                                 parentScale.z != 0 ? worldScale.z / parentScale.z : 0.0f);
    }
    // Callbacks run last, when links and placement are final, and only if the effective state
    // differs: a move between two active parents triggers none.
    bool isActive = GetGameObject().ActiveInHierarchy();
    if (wasActive != isActive) GetGameObject().PropagateActivation(isActive);
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        throw std::out_of_range("child " + std::to_string(index) + " of \"" +
                                GetGameObject().Name() + "\", which has " +
                                std::to_string(ChildCount()));
    return *m_children[index];
}

Transform* Transform::FindChild(std::string_view name) const {
    for (Transform* c : m_children)
        if (!c->IsDestroyed() && c->GetGameObject().Name() == name) return c;
    return nullptr;
}

int Transform::SiblingIndex() const {
    auto& list = SiblingList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (m_parent) m_parent->CheckNotWalked("SetSiblingIndex");
    auto& list = SiblingList();
    // The index counts positions with this transform taken out. Moving A to 2 in A, B, C leaves B,
    // C and inserts at the end; SetAsLastSibling passes 3, which is clamped to 2.
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingList().size()));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk begins at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

glm::vec3 Transform::LocalEulerAngles() const {
    // Angles are worked out from the quaternion and may differ from those last set while
    // describing the same rotation.
    return glm::degrees(glm::eulerAngles(m_localRotation));
}

void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    m_localRotation = glm::quat(glm::radians(degrees));
}

glm::mat4 Transform::LocalMatrix() const {
    // Applied to a point, the product scales first, then rotates, then translates.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    return glm::scale(m, m_localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    return m_parent ? m_parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
    // Own rotation and scale do not move the origin, so the parent's matrix suffices. An unrotated
    // parent at x = 10 with scale 2 puts local x = 1 at 12.
    return m_parent ? glm::vec3(m_parent->LocalToWorldMatrix() * glm::vec4(m_localPosition, 1.0f))
                    : m_localPosition;
}

void Transform::SetPosition(glm::vec3 world) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

glm::quat Transform::Rotation() const {
    return m_parent ? m_parent->Rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(glm::quat world) {
    // Solves world = parent * local for local; quaternion products do not commute, so the inverse
    // must stay on the left.
    m_localRotation = m_parent ? glm::inverse(m_parent->Rotation()) * world : world;
}

glm::vec3 Transform::LossyScale() const {
    return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

}  // namespace engine
