// UI built from scene data, and UI objects copied as the marker pool copies them.

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Input.h"
#include "engine/core/World.h"
#include "engine/render/CanvasDrawList.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

// Stands in for a panel script whose handler scene data names as text. Reflect publishes
// OnClickStart under a string, and a binding is resolved through that string when the template is
// instantiated.
class UISceneDataTestPanel : public Component {
public:
    static void Reflect(TypeBuilder<UISceneDataTestPanel>& type) {
        type.Method("OnClickStart", &UISceneDataTestPanel::OnClickStart);
    }
    void OnClickStart() { ++starts; }
    // Counts handler runs, so a test can tell one click from none or from two.
    int starts = 0;
};
ENGINE_REGISTER_COMPONENT(UISceneDataTestPanel);

namespace {

// A start panel: a half-transparent button 200 units below the centre, bound by name to
// the panel, with a label over it that lets hits through to the button.
std::string PanelJson(const std::string& method = "OnClickStart") {
    // The raw string is cut inside the quotes of the "method" value so that any name can be put
    // there. Order matters: Button is the third component of Start, and the error test expects its
    // index 2 in the reported path.
    return R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "StartPanel", "id": "panel", "components": [
         {"type": "RectTransform", "m_anchorMin": [0, 0], "m_anchorMax": [1, 1], "m_sizeDelta": [0, 0]},
         {"type": "UISceneDataTestPanel"}],
       "children": [
         {"name": "Start", "components": [
            {"type": "RectTransform", "m_sizeDelta": [300, 120], "m_anchoredPosition": [0, -200]},
            {"type": "Image", "m_color": [1, 1, 1, 0.5]},
            {"type": "Button", "m_onClick": [
               {"target": {"ref": "panel", "component": "UISceneDataTestPanel"}, "method": ")" +
           method + R"("}]}],
          "children": [
            {"name": "Label", "components": [
               {"type": "RectTransform", "m_anchorMin": [0, 0], "m_anchorMax": [1, 1], "m_sizeDelta": [0, 0]},
               {"type": "Text", "m_text": "Start", "m_fontSize": 48, "m_raycastTarget": false,
                "m_color": [0, 0, 0, 1]}]}]}]}]})";
}

class UISceneDataTest : public ::testing::Test {
protected:
    // PanelJson holds no event system, so the fixture makes one before any tap. The draw list is
    // told to stay filled because the tests read its quads after Step has returned.
    UISceneDataTest() {
        world.CreateObject("EventSystem").AddComponent<EventSystem>();
        world.GetSystem<CanvasDrawList>().KeepFilled();
    }
    // Positions are in screen units with y growing upwards. The tap is only queued on Input; the
    // step that follows lets the UI handle it, so a handler has run by the time this returns.
    void Tap(glm::vec2 p) {
        world.GetSystem<Input>().Tap(p);
        world.Step(0.02f);
    }
    World world;
};

TEST_F(UISceneDataTest, ButtonBoundByNameInSceneDataRunsItsHandler) {
    // The parsed template is a temporary that ends with this statement, while the instantiated
    // objects stay in the world.
    GameObject& canvas = Instantiate(*Template::Parse(PanelJson(), "StartPanel.json"));
    auto* panel = canvas.GetComponentInChildren<UISceneDataTestPanel>();
    ASSERT_NE(panel, nullptr);
    // On the 720 by 1280 screen the centre is (360, 640), so the button's centre is at y 440 and
    // it covers y 380 to 500. The label stretches over all of it but has m_raycastTarget false.
    Tap({360, 440});  // on the label, over the button
    EXPECT_EQ(panel->starts, 1);
    Tap({360, 540});  // above the button: the panel has no click handler
    EXPECT_EQ(panel->starts, 1);

    const auto& quads = world.GetSystem<CanvasDrawList>().Quads();
    // One quad for the button's image and one for the label's text. The panel has no graphic and
    // adds none.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, glm::vec4(1, 1, 1, 0.5f));
    // Half of 300 by 120 taken from the centre (360, 440) gives (210, 380).
    EXPECT_EQ(quads[0].min, glm::vec2(210, 380));
    ASSERT_TRUE(quads[1].texture);
    EXPECT_EQ(quads[1].color, glm::vec4(0, 0, 0, 1));
}

// The loading panel as scene data: its picture in a nested canvas that draws behind the
// world, its bar in front, both children of the one root canvas.
TEST_F(UISceneDataTest, ANestedCanvasFromSceneDataDrawsAsItsOwnLayer) {
    Instantiate(
        *Template::Parse(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "LoadingPanel", "components": [
         {"type": "RectTransform", "m_anchorMin": [0, 0], "m_anchorMax": [1, 1], "m_sizeDelta": [0, 0]}],
       "children": [
         {"name": "Background", "components": [
            {"type": "RectTransform", "m_anchorMin": [0, 0], "m_anchorMax": [1, 1], "m_sizeDelta": [0, 0]},
            {"type": "Canvas", "m_overrideSorting": true, "m_sortingOrder": -1},
            {"type": "Image", "m_color": [1, 0, 0, 1]}]},
         {"name": "Bar", "components": [
            {"type": "RectTransform", "m_sizeDelta": [400, 20]},
            {"type": "Image", "m_color": [0, 1, 0, 1]}]}]}]})",
                         "LoadingPanel.json"));
    world.Step(0.02f);
    const CanvasDrawList& list = world.GetSystem<CanvasDrawList>();
    // Sorting order -1 with m_overrideSorting moves the background to the list behind the world.
    // The bar has no canvas of its own, so it stays with the root canvas in front.
    ASSERT_EQ(list.Behind().size(), 1u);
    EXPECT_EQ(list.Behind()[0].color, glm::vec4(1, 0, 0, 1));
    // The stretched anchors still resolve against the whole screen, although the background
    // carries a canvas itself.
    EXPECT_EQ(list.Behind()[0].max, glm::vec2(720, 1280));
    ASSERT_EQ(list.Front().size(), 1u);
    EXPECT_EQ(list.Front()[0].color, glm::vec4(0, 1, 0, 1));
}

TEST_F(UISceneDataTest, ABindingToAMethodTheTargetLacksIsAnErrorNamingThePlace) {
    try {
        Instantiate(*Template::Parse(PanelJson("OnClickStrat"), "StartPanel.json"));
        FAIL() << "instantiated without an error";
    } catch (const TemplateError& e) {
        const std::string what = e.what();
        // The path leads from the root through StartPanel and Start to component 2, the Button,
        // and its first binding. A long scene file can be corrected from this text alone, so file,
        // path, type, object and method are all checked.
        EXPECT_NE(
            what.find(
                "StartPanel.json: /children/0/children/0/components/2/m_onClick/0/method: "
                "UISceneDataTestPanel on \"StartPanel\" has no bindable method \"OnClickStrat\""),
            std::string::npos)
            << what;
    }
    // A failed instantiation must leave nothing behind, not even the root that came before the bad
    // binding.
    EXPECT_EQ(world.Find("Canvas"), nullptr);
}

TEST_F(UISceneDataTest, CopiesKeepSpriteLookLayoutAndBindingsToOutside) {
    GameObject& canvas = Instantiate(*Template::Parse(PanelJson(), "StartPanel.json"));
    auto* panel = canvas.GetComponentInChildren<UISceneDataTestPanel>();
    // Looked up before cloning, while only one object can match the name.
    GameObject& start = *world.Find("Start");
    // Four pixels of four bytes each make the 16 bytes.
    auto sprite =
        Sprite::FromTexture(std::make_shared<Texture>("ring", 2, 2, std::vector<uint8_t>(16, 255)));
    // The sprite is set at run time and is absent from the JSON, so the copy can only have it from
    // the live object.
    start.GetComponent<Image>()->SetSprite(sprite);

    // The copy goes under the same full-screen panel, so its anchored position is measured from
    // the same centre: 640 + 200 - 60 gives the lower edge 780.
    GameObject& copy = Clone(start, &panel->GetTransform());
    copy.GetComponent<RectTransform>()->SetAnchoredPosition({0, 200});
    EXPECT_EQ(copy.GetComponent<Image>()->GetSprite(), sprite);
    EXPECT_EQ(copy.GetComponent<Image>()->Color(), glm::vec4(1, 1, 1, 0.5f));
    EXPECT_EQ(copy.GetComponentInChildren<Text>()->GetText(), "Start");
    ASSERT_TRUE(copy.GetComponent<RectTransform>()->ScreenRect());
    EXPECT_EQ(copy.GetComponent<RectTransform>()->ScreenRect()->min, glm::vec2(210, 780));

    // The original button is never tapped here, so the single start can only come from the copy.
    Tap({360, 840});
    EXPECT_EQ(panel->starts, 1);  // the copy's handler still names the original panel
}

}  // namespace
