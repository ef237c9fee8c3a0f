#pragma once
// The root of one level: plays it turn by turn (start, run, stop on a tap, resolve),
// slides in and out, and announces the outcome with "GameOver". As it slides in it tells
// the camera what to frame ("FrameMap": its extent at rest).

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "game/play/XItemGroup.h"

// A box in world units: min and max corners.
struct MapExtent {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

class XMap : public engine::Component {
public:
    enum class EMapState : int32_t {
        None = 0,
        Start = 1,
        Run = 2,
        Stop = 3,
        Success = 4,
        Fail = 5
    };

    static void Reflect(engine::TypeBuilder<XMap>& type);

    float m_appearTime = 0.7f;
    float m_disappearTime = 0.3f;
    std::shared_ptr<engine::Material> m_material;

    EMapState MapState() const { return m_mapState; }
    // Pieces not yet landed, travelling, falling and failed ones included.
    int LeftCount() const;

    // Whether the player sees the level where it plays: not sliding in, not sliding out.
    // The one rule for when a tap may count: the map refuses taps otherwise, and the level
    // checker counts tap frames from the first frame this holds.
    bool IsInView() const;
    // The tap: stops the turn when pieces are travelling and the map is in view; tells
    // whether it was taken.
    bool OnStop();
    // Slides in from the left; slides out to the right and then destroys the map.
    void OnAppear();
    void OnDisappear();

    // Authoring aid: gives every mesh renderer below the map, inactive ones included,
    // the single material m_material.
    void UpdateMaterial();

    const std::vector<engine::Ref<XItemGroup>>& ItemGroups() const { return m_itemGroups; }

    // Everything a player must see, where the map rests once slid in: grounds, walls and
    // shelves, and every piece at each point of its path, hidden ones included. The catch
    // floor under the level adds its height only: it is wider than any level and only
    // needs to be seen where pieces fall.
    MapExtent Extent() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // The only way the state changes: entering Start runs the turn at once, and entering
    // Success or Fail sends "GameOver".
    void SetMapState(EMapState state);
    void OnRun();
    void OnMoveEnd();

    bool IsAllNotStop() const;
    bool IsFail() const;
    bool IsOver() const;
    bool IsGround() const;

    std::vector<engine::Ref<XItemGroup>> m_itemGroups;
    // Where the map was made: the place it slides into and out of.
    glm::vec3 m_restPosition{0.0f};
    EMapState m_mapState = EMapState::None;
    bool m_leaving = false;
};
