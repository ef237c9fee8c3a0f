// Pointer dispatch: which element a press and release reach, with what data, and when
// nothing is reached at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Input.h"
#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/internal/UISystem.h"

using namespace engine;

// A panel as the game's views are: it takes clicks over its whole area and exposes a
// bindable handler. Outside the anonymous namespace so its registered name is plain.
class UIClickTestPanel : public Component, public PointerClickHandler {
public:
    static void Reflect(TypeBuilder<UIClickTestPanel>& type) {
        type.Method("OnClickStart", &UIClickTestPanel::OnClickStart);
    }
    void OnPointerClick(const PointerEventData& e) override {
        clicks.push_back(e);
        glm::vec2 local{-1.0f};
        EXPECT_TRUE(ScreenPointToLocalPointInRectangle(*GetComponent<RectTransform>(), e.position,
                                                       e.pressEventCamera.Get(), local));
        locals.push_back(local);
    }
    void OnClickStart() { ++starts; }

    std::vector<PointerEventData> clicks;
    std::vector<glm::vec2> locals;
    int starts = 0;
};
ENGINE_REGISTER_COMPONENT(UIClickTestPanel);

namespace {

class UIClickTest : public ::testing::Test {
protected:
    explicit UIClickTest(int width = 720, int height = 1280) {
        world.GetSystem<Screen>().SetSize(width, height);
        canvas.AddComponent<Canvas>();
        eventSystem.AddComponent<EventSystem>();
    }

    RectTransform& Element(const char* name, GameObject& parent, glm::vec2 anchorMin,
                           glm::vec2 anchorMax, glm::vec2 size, glm::vec2 position = {}) {
        GameObject& go = world.CreateObject(name, &parent.GetTransform());
        auto& rt = go.AddComponent<RectTransform>();
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        go.AddComponent<Image>();
        return rt;
    }
    // A button that counts its clicks.
    Button& MakeButton(const char* name, GameObject& parent, glm::vec2 size, glm::vec2 position,
                       int& clicks) {
        GameObject& go =
            Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position).GetGameObject();
        auto& button = go.AddComponent<Button>();
        button.OnClick().AddListener([&clicks] { ++clicks; });
        return button;
    }
    void Tap(glm::vec2 p) {
        world.GetSystem<Input>().Tap(p);
        world.Step(0.02f);
    }
    void Push(PointerEvent::Kind kind, glm::vec2 p) {
        world.GetSystem<Input>().Push({kind, p, 0});
        world.Step(0.02f);
    }

    World world;
    GameObject& canvas = world.CreateObject("Canvas");
    GameObject& eventSystem = world.CreateObject("EventSystem");
};

// A full-screen panel behind two overlapping buttons, the later sibling in front, on a
// window twice the reference size so that canvas units and pixels differ.
class UIClickLayoutTest : public UIClickTest {
protected:
    UIClickLayoutTest() : UIClickTest(1440, 2560) {
        RectTransform& rt = Element("GamePanel", canvas, {0, 0}, {1, 1}, {0, 0});
        panelObject = &rt.GetGameObject();
        panel = &panelObject->AddComponent<UIClickTestPanel>();
        // In canvas units: back spans x -100..100, front x 50..250, both y -50..50.
        back = &MakeButton("Back", *panelObject, {200, 100}, {0, 0}, backClicks);
        front = &MakeButton("Front", *panelObject, {200, 100}, {150, 0}, frontClicks);
    }
    UIClickTestPanel* panel = nullptr;
    GameObject* panelObject = nullptr;
    Button* back = nullptr;
    Button* front = nullptr;
    int backClicks = 0, frontClicks = 0;
};

TEST_F(UIClickLayoutTest, TapReachesTheFrontMostElementUnderItWithItsScreenAndLocalPoint) {
    // Screen centre is (720, 1280); two pixels per canvas unit.
    struct Case {
        glm::vec2 screen;
        int back, front, panel;
        glm::vec2 panelLocal;
    } cases[] = {
        {{720 + 2 * 75, 1280}, 0, 1, 0, {}},  // the overlap: the later sibling wins
        {{720 + 2 * 200, 1280 + 2 * 40}, 0, 1, 0, {}},
        {{720 - 2 * 90, 1280 - 2 * 45}, 1, 0, 0, {}},  // only the back button
        {{720 + 2 * 300, 1280}, 0, 0, 1, {300, 0}},    // beside both: the panel
        {{10, 2550}, 0, 0, 1, {-355, 635}},            // panel's top-left corner area
    };
    int expectedBack = 0, expectedFront = 0;
    size_t expectedPanel = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tap at " << c.screen.x << "," << c.screen.y);
        Tap(c.screen);
        expectedBack += c.back, expectedFront += c.front, expectedPanel += c.panel;
        EXPECT_EQ(backClicks, expectedBack);
        EXPECT_EQ(frontClicks, expectedFront);
        ASSERT_EQ(panel->clicks.size(), expectedPanel);
        if (c.panel) {
            const PointerEventData& e = panel->clicks.back();
            EXPECT_EQ(e.position, c.screen);
            EXPECT_EQ(e.pressPosition, c.screen);
            EXPECT_TRUE(e.pressEventCamera.IsNull());
            EXPECT_EQ(e.pointerPress.Get(), panelObject);
            EXPECT_FLOAT_EQ(panel->locals.back().x, c.panelLocal.x);
            EXPECT_FLOAT_EQ(panel->locals.back().y, c.panelLocal.y);
        }
    }
}

TEST_F(UIClickLayoutTest, InactiveEventSystemDeliversNothing) {
    const glm::vec2 onFront{720 + 2 * 200, 1280};
    eventSystem.SetActive(false);
    Tap(onFront);
    Tap({10, 10});
    EXPECT_EQ(frontClicks, 0);
    EXPECT_TRUE(panel->clicks.empty());

    // A press made while it was on does not click once it is off, and leaves no
    // pressed look behind.
    eventSystem.SetActive(true);
    Push(PointerEvent::Kind::Down, onFront);
    EXPECT_TRUE(front->IsPressed());
    eventSystem.SetActive(false);
    Push(PointerEvent::Kind::Up, onFront);
    EXPECT_EQ(frontClicks, 0);
    EXPECT_FALSE(front->IsPressed());

    eventSystem.SetActive(true);
    Tap(onFront);
    EXPECT_EQ(frontClicks, 1);
}

TEST_F(UIClickLayoutTest, NonInteractableButtonTakesNothingAndHidesWhatIsBehind) {
    const glm::vec2 onFrontOnly{720 + 2 * 200, 1280};
    struct Case {
        const char* how;
        void (*disable)(Button&);
        void (*enable)(Button&);
    } cases[] = {
        {"button flag", [](Button& b) { b.SetInteractable(false); },
         [](Button& b) { b.SetInteractable(true); }},
        {"canvas group",
         [](Button& b) { b.GetGameObject().AddComponent<CanvasGroup>().SetInteractable(false); },
         [](Button& b) { b.GetComponent<CanvasGroup>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int before = frontClicks;
        c.disable(*front);
        EXPECT_FALSE(front->IsInteractable());
        front->Click();
        Tap(onFrontOnly);
        EXPECT_EQ(frontClicks, before);
        EXPECT_TRUE(panel->clicks.empty());  // covered, so not passed on to the panel
        c.enable(*front);
        Tap(onFrontOnly);
        EXPECT_EQ(frontClicks, before + 1);
    }
}

TEST_F(UIClickLayoutTest, GroupsAndGraphicsThatDoNotTakeHitsLetThemThrough) {
    const glm::vec2 onFrontOnly{720 + 2 * 200, 1280};
    front->GetComponent<Image>()->SetRaycastTarget(false);
    Tap(onFrontOnly);
    EXPECT_EQ(frontClicks, 0);
    EXPECT_EQ(panel->clicks.size(), 1u);

    front->GetComponent<Image>()->SetRaycastTarget(true);
    front->GetGameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    Tap(onFrontOnly);
    EXPECT_EQ(frontClicks, 0);
    EXPECT_EQ(panel->clicks.size(), 2u);

    // A disabled image, or an inactive button, is not there at all.
    front->GetComponent<CanvasGroup>()->SetEnabled(false);
    front->GetGameObject().SetActive(false);
    Tap(onFrontOnly);
    EXPECT_EQ(panel->clicks.size(), 3u);
}

TEST_F(UIClickLayoutTest, PressAndReleaseMustMeetOnTheSameHandler) {
    const glm::vec2 onFront{720 + 2 * 200, 1280};
    const glm::vec2 onPanel{100, 100};
    Push(PointerEvent::Kind::Down, onFront);
    Push(PointerEvent::Kind::Up, onPanel);
    Push(PointerEvent::Kind::Down, onPanel);
    Push(PointerEvent::Kind::Up, onFront);
    EXPECT_EQ(frontClicks, 0);
    EXPECT_TRUE(panel->clicks.empty());

    // A press on the button's label still belongs to the button: hits bubble up to the
    // nearest handler.
    Element("Label", front->GetGameObject(), {0, 0}, {1, 1}, {0, 0});
    Push(PointerEvent::Kind::Down, onFront);
    Push(PointerEvent::Kind::Move, onFront + glm::vec2(8, 8));
    Push(PointerEvent::Kind::Up, onFront + glm::vec2(8, 8));
    EXPECT_EQ(frontClicks, 1);
}

TEST_F(UIClickLayoutTest, ButtonShowsItsStateOnItsGraphicWithoutTouchingItsColour) {
    const glm::vec2 onFront{720 + 2 * 200, 1280};
    Image& image = *front->GetComponent<Image>();
    image.SetColor({0.5f, 1.0f, 1.0f, 1.0f});
    world.Step(0.02f);
    EXPECT_EQ(image.StateTint(), front->NormalColor());
    Push(PointerEvent::Kind::Down, onFront);
    EXPECT_EQ(image.StateTint(), front->PressedColor());
    EXPECT_EQ(image.DrawColor(1.0f), image.Color() * front->PressedColor());
    Push(PointerEvent::Kind::Up, onFront);
    EXPECT_EQ(image.StateTint(), front->NormalColor());
    front->SetInteractable(false);
    world.Step(0.02f);
    EXPECT_EQ(image.StateTint(), front->DisabledColor());
    EXPECT_EQ(image.Color(), glm::vec4(0.5f, 1.0f, 1.0f, 1.0f));
}

TEST_F(UIClickLayoutTest, ListenersMayRemoveThemselvesAndChangeTheHierarchy) {
    const glm::vec2 onFront{720 + 2 * 200, 1280};
    int once = 0;
    ClickEvent::ListenerId id = 0;
    id = front->OnClick().AddListener([&] {
        ++once;
        front->OnClick().RemoveListener(id);
        back->GetTransform().SetAsLastSibling();  // as a view push does
    });
    Tap(onFront);
    Tap(onFront);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(frontClicks, 2);
    // Back is now the front-most one over the overlap.
    Tap({720 + 2 * 75, 1280});
    EXPECT_EQ(backClicks, 1);
}

TEST_F(UIClickLayoutTest, BoundHandlersRunByNameAndAGoneTargetIsReported) {
    const glm::vec2 onFront{720 + 2 * 200, 1280};
    front->OnClick().Bindings().push_back({Ref<Object>(panel), "OnClickStart"});
    front->OnClick().Bindings().push_back({Ref<Object>(panelObject), "OnClickStart"});
    Tap(onFront);
    EXPECT_EQ(panel->starts, 2);  // once through the component, once through the object
    EXPECT_EQ(frontClicks, 1);    // listeners from code run beside the bindings

    std::vector<std::string> errors;
    ScopedConsoleSink sink([&](LogLevel level, const std::string& m, const Object*) {
        if (level == LogLevel::Error) errors.push_back(m);
    });
    world.Destroy(*panel);
    Tap(onFront);
    EXPECT_EQ(frontClicks, 2);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"OnClickStart\" is bound to an object that was destroyed"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("object \"GamePanel\" has no bindable method \"OnClickStart\""),
              std::string::npos)
        << errors[1];
}

// A behind-the-world background that takes taps, a button in front, a popup layer above
// everything that sits early in the hierarchy, as the game's panels are arranged.
class UILayerClickTest : public UIClickTest {
protected:
    UILayerClickTest() {
        RectTransform& loading = Element("Loading", canvas, {0, 0}, {1, 1}, {0, 0});
        loading.GetComponent<Image>()->SetEnabled(false);  // a bare holder in the front layer
        loadingGroup = &loading.GetGameObject().AddComponent<CanvasGroup>();
        RectTransform& background =
            Element("Background", loading.GetGameObject(), {0, 0}, {1, 1}, {0, 0});
        Canvas& behind = background.GetGameObject().AddComponent<Canvas>();
        behind.SetOverrideSorting(true);
        behind.SetSortingOrder(-1);
        backdrop = &background.GetGameObject().AddComponent<UIClickTestPanel>();
        // The popup: x -50..50 around the centre, over the left half of the button.
        popup = &Element("Popup", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}).GetGameObject();
        Canvas& popupCanvas = popup->AddComponent<Canvas>();
        popupCanvas.SetOverrideSorting(true);
        popupCanvas.SetSortingOrder(5);
        MakeButton("Popup button", *popup, {100, 100}, {0, 0}, popupClicks);
        // The button: x 0..200 right of the centre.
        MakeButton("Play", canvas, {200, 100}, {100, 0}, playClicks);
    }
    int Clicks() const {
        return popupClicks * 100 + playClicks * 10 + int(backdrop->clicks.size());
    }

    static constexpr glm::vec2 kOverlap{360 + 25, 640};
    static constexpr glm::vec2 kPlayOnly{360 + 150, 640};
    static constexpr glm::vec2 kNothingInFront{100, 100};
    CanvasGroup* loadingGroup = nullptr;
    UIClickTestPanel* backdrop = nullptr;
    GameObject* popup = nullptr;
    int popupClicks = 0, playClicks = 0;
};

TEST_F(UILayerClickTest, TapsMeetTheLayersFrontMostFirst) {
    Tap(kOverlap);  // the popup's layer is above the button's, though earlier in the tree
    EXPECT_EQ(Clicks(), 100);
    Tap(kPlayOnly);
    EXPECT_EQ(Clicks(), 110);
    Tap(kNothingInFront);  // the behind-the-world layer takes what nothing in front takes
    EXPECT_EQ(Clicks(), 111);
    EXPECT_EQ(backdrop->clicks.back().position, kNothingInFront);
    EXPECT_EQ(backdrop->locals.back(), glm::vec2(-260, -540));

    // Raised above the popup, the front layer's button wins the overlap.
    canvas.GetComponent<Canvas>()->SetSortingOrder(6);
    Tap(kOverlap);
    EXPECT_EQ(Clicks(), 121);
}

TEST_F(UILayerClickTest, AFullScreenTargetInFrontTakesWhatNoButtonTakes) {
    // The game's tap area: a full-screen raycast target below the buttons in the tree.
    RectTransform& taps = Element("Taps", canvas, {0, 0}, {1, 1}, {0, 0});
    taps.GetTransform().SetAsFirstSibling();
    auto& tapPanel = taps.GetGameObject().AddComponent<UIClickTestPanel>();
    Tap(kNothingInFront);
    EXPECT_EQ(tapPanel.clicks.size(), 1u);
    EXPECT_EQ(Clicks(), 0) << "the background behind the world is not reached";
    Tap(kPlayOnly);
    Tap(kOverlap);
    EXPECT_EQ(Clicks(), 110);
    EXPECT_EQ(tapPanel.clicks.size(), 1u);
}

TEST_F(UILayerClickTest, InactiveLayersTakeNothingAndGroupsAboveALayerStillApply) {
    popup->SetActive(false);
    Tap(kOverlap);
    EXPECT_EQ(Clicks(), 10);

    // Pointers pass through a group that does not block them, layer and all.
    loadingGroup->SetBlocksRaycasts(false);
    Tap(kNothingInFront);
    EXPECT_EQ(Clicks(), 10);
    loadingGroup->SetBlocksRaycasts(true);
    // A non-interactable group above the layer keeps its handlers from hearing.
    loadingGroup->SetInteractable(false);
    Tap(kNothingInFront);
    EXPECT_EQ(Clicks(), 10);
    loadingGroup->SetInteractable(true);
    Tap(kNothingInFront);
    EXPECT_EQ(Clicks(), 11);

    // Hits ignore alpha, through a layer as within one.
    loadingGroup->SetAlpha(0.0f);
    Tap(kNothingInFront);
    EXPECT_EQ(Clicks(), 12);
    EXPECT_EQ(world.GetSystem<UISystem>().Raycast(kNothingInFront), &backdrop->GetGameObject());

    popup->SetActive(true);
    popup->GetComponent<Canvas>()->SetEnabled(false);  // back in the front layer, in tree order
    Tap(kOverlap);
    EXPECT_EQ(Clicks(), 22);
}

}  // namespace
