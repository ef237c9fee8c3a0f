/*
 * Plays the group's children one at a time. Run starts the first child and remembers it for Stop,
 * and the collision callbacks record the result and announce it.
 */
#include "game/play/XItemGroup.h"

#include "engine/core/Transform.h"
#include "framework/core/ObjectExtension.h"
#include "game/model/XModelGame.h"
#include "game/play/XItemUp.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XItemGroup);

void XItemGroup::Reflect(engine::TypeBuilder<XItemGroup>& type) {
    type.Field("m_ground", &XItemGroup::m_ground);
}

void XItemGroup::Awake() {
    GetTransform().ForEachChild(
        [](engine::Transform& child) { child.GetGameObject().SetActive(false); });
}

bool XItemGroup::CanRun() const {
    return GetTransform().ChildCount() > 0;
}

int XItemGroup::LeftCount() const {
    // Counts children, so a landed piece drops out of the number only once it has left this
    // object.
    return GetTransform().ChildCount();
}

void XItemGroup::Run() {
    // Callers should ask CanRun first; an empty group is an error here.
    Corvel::ObjectExtension::Assert(this, GetTransform().ChildCount() > 0, "childCount == 0");
    auto* piece = GetTransform().GetChild(0).GetGameObject().GetComponent<XItemUp>();
    Corvel::ObjectExtension::Assert(this, piece != nullptr,
                                    "the first piece of \"{0}\" has no XItemUp",
                                    GetGameObject().Name());
    m_itemUp = engine::Ref<XItemUp>(piece);
    engine::Transform* ground = m_ground ? &m_ground->GetTransform() : nullptr;
    piece->Run(*this, ground);
    ItemState = EItemState::Run;
}

void XItemGroup::Stop() {
    if (!m_itemUp) return;
    // Set before the piece is told to stop, so a collision reported during that call is not
    // overwritten.
    ItemState = EItemState::Stop;
    m_itemUp->Stop();
    // A second Stop does nothing until Run picks another piece.
    m_itemUp.Reset();
}

void XItemGroup::OnCollisionGround() {
    Report(EItemState::Ground, "Success");
}

void XItemGroup::OnCollisionItem() {
    Report(EItemState::Destroy, "Fail");
}

void XItemGroup::Report(EItemState state, const char* effect) {
    // Stored before the events go out, so their listeners see the new state.
    ItemState = state;
    if (XGame::GetModel<XModelGame>().IsOpenSound())
        XGame::Controller().SendEvent("PlayEffect", std::string(effect));
    XGame::Controller().SendEvent("UpdateLeftCount");
}
