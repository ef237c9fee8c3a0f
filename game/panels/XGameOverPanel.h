#pragma once
// "GameOverPanel": shown when a level is lost, with the number of pieces left and
// restart, level-selection and leaderboard buttons. It keeps nothing between entries.
// A retry is quick: the card comes in within half a second of the failing touch, its
// controls act from the first frame it is drawn, and Space or Enter is Try again.
// The failed piece stays in sight while the card is in: a card that would cover it moves
// to the side of the screen away from it, smaller where the room asks for that.

#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Screen.h"
#include "engine/routine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ui/XView.h"

class XGameOverPanel : public Corvel::XView {
public:
    static void Reflect(engine::TypeBuilder<XGameOverPanel>& type);

    engine::Ref<engine::Text> m_leftInfo;
    // The lost level's number ("LevelId" of the bundle), where the scene has a label.
    engine::Ref<engine::Text> m_levelInfo;
    // The card that enters: held back for m_enterDelay seconds, so the failed piece is seen
    // in the clear, then grown and faded in over m_enterTime. Its controls act from the
    // first frame it is drawn: nothing the player sees is a button that does nothing.
    engine::Ref<engine::GameObject> m_card;
    float m_enterDelay = 0.2f;
    float m_enterTime = 0.25f;

    // Shows the context bundle's "LeftCount"; 0 when it is missing.
    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;
    void OnExit(const std::shared_ptr<Corvel::XContext>& context) override;
    // Back to the start panel; the lost level's map goes.
    bool OnBack(const std::shared_ptr<Corvel::XContext>& context) override;
    // Whether the card has fully entered.
    bool IsCardIn() const { return m_cardIn; }
    // Whether the card is drawn, and its controls act.
    bool IsCardShown() const { return m_cardShown; }

    // The submit key (Space, Enter) is Try again.
    void Update() override;

    // Where the card stands so that it keeps off `piece` (screen pixels, origin
    // bottom-left): in the canvas's units, `offset` moves the panel's contents and `scale`
    // shrinks them about the canvas's centre. `card` is the card's place as the scene lays
    // it out, in canvas units from the canvas's centre, and `room` the canvas's area.
    struct Placement {
        glm::vec2 offset{0.0f};
        float scale = 1.0f;
    };
    static Placement PlaceAwayFrom(const engine::Rect2D& piece, const engine::Rect2D& card,
                                   const engine::Rect2D& room);
    // The failed pieces' rectangle on the screen as the main camera draws them; empty when
    // no piece has failed or there is no camera.
    static std::optional<engine::Rect2D> FailedPieceOnScreen();
    // The card's rectangle on the screen as drawn now (its entrance included).
    std::optional<engine::Rect2D> CardOnScreen();

    // Button handlers, bound by the scene data.
    void OnSelectLevel();
    void OnOpenRank();
    void OnRestart();

private:
    engine::Routine CrontabEnterCard();
    // Moves the card clear of the failed piece for the current screen.
    void PlaceCard();
    // The panel's scale for the entrance's progress `t` (0 to 1), the placement's included.
    void ShowAt(float t);
    // The card ends under its last shown control: a leaderboard button hidden (no
    // leaderboard behind the hub) leaves no empty room at the card's foot.
    void FitCard();
    // Whether the controls may act: the panel in front and its card in.
    bool Accepts() const;

    bool m_cardIn = false;
    bool m_cardShown = false;
    // The card's layout as the scene gives it, portrait and landscape, taken once.
    bool m_cardMeasured = false;
    engine::RectTransform::Layout m_cardLayout[2]{};
    // A restart asked for this entry: a key and a press in one frame restart once.
    bool m_restarting = false;
    // Where PlaceCard put the contents, and the entrance's progress.
    Placement m_placement;
    // The camera and canvas fit that placement was worked out for.
    struct PlacedFor {
        glm::mat4 viewProjection{1.0f};
        engine::CanvasFit fit;
    };
    std::optional<PlacedFor> m_placedFor;
    float m_shown = 1.0f;
};
