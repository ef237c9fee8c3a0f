#pragma once
// One unit of play in a map: a stack of pieces (the object's children, first child
// next) played one per turn, and the ground they must land on.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/play/IItemEvent.h"
#include "game/play/XGround.h"

class XItemUp;

class XItemGroup : public engine::Component, public IItemEvent {
public:
    enum class EItemState : int32_t { None = 0, Run = 1, Stop = 2, Ground = 3, Destroy = 4 };

    static void Reflect(engine::TypeBuilder<XItemGroup>& type);

    engine::Ref<XGround> m_ground;
    EItemState ItemState = EItemState::None;

    // A piece is left to play.
    bool CanRun() const;
    // Pieces not landed: those still to play, the current one and a failed one.
    int LeftCount() const;

    // Sends the next piece along its path.
    void Run();
    // Drops the travelling piece, if any.
    void Stop();

    void OnCollisionGround() override;
    void OnCollisionItem() override;
    void OnCollisionOver() { ItemState = EItemState::Ground; }

    // Pieces stay hidden until their turn.
    void Awake() override;

private:
    void Report(EItemState state, const char* effect);

    engine::Ref<XItemUp> m_itemUp;
};
