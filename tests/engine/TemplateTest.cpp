/*
 * Builds object trees from template JSON, clones live trees and loads scenes, then checks the
 * objects, references and error texts that result. Text goes through Template::Parse or
 * Resources::Load to Instantiate, which fills in fields and links references before any component
 * awakes; Clone starts from a live tree and copies its current state. Bad data ends in a
 * TemplateError that names the file and the JSON path and leaves no live root behind, whereas
 * Resources::Load logs an error and returns null. The resource root must be set before a template
 * names a resource, and the movers' static awake count must be zero when a test starts; the
 * fixture sees to both.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "TemplateTestTypes.h"
#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/resources/Template.h"

using namespace engine;

namespace {

// Compares axis by axis with an absolute tolerance: one axis that is off by 0.0001 or more makes
// the vectors differ, however large the values are.
bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

// Children are numbered from 0 in the order the template lists them, which is how the tests find
// an object without searching by name.
GameObject& Child(GameObject& go, int index) {
    return go.GetTransform().GetChild(index).GetGameObject();
}

// Every root that is still alive (destroyed ones linger in the list until the frame ends).
int LiveRoots(const World& world) {
    int n = 0;
    for (Transform* t : world.Roots()) n += t->IsDestroyed() ? 0 : 1;
    return n;
}

// Points the global resource root at the test fixtures and puts the former one back afterwards, so
// tests outside this fixture are not affected. The old root is saved in the initializer list,
// before the body replaces it. awakeCount is static and would otherwise carry over from the test
// before. Instantiate and Clone are not told which world to use; their objects land in the
// fixture's world.
class TemplateTest : public ::testing::Test {
protected:
    TemplateTest() : m_previousRoot(Resources::Root()) {
        Resources::SetRoot(std::string(TAPFALL_TEST_FIXTURES) + "/templates");
        TplMover::awakeCount = 0;
    }
    ~TemplateTest() override { Resources::SetRoot(m_previousRoot); }

    std::shared_ptr<Template> Map1() {
        // EXPECT_TRUE and not ASSERT_TRUE, because the ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        auto t = Resources::Load<Template>("Level/Map1");
        EXPECT_TRUE(t);
        return t;
    }

    std::filesystem::path m_previousRoot;
    World world;
};

TEST_F(TemplateTest, InstantiateBuildsObjectsTransformsAndFields) {
    GameObject& map = Instantiate(*Map1());
    EXPECT_EQ(map.Name(), "Map1");
    EXPECT_TRUE(Near(map.GetTransform().Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(map.GetTransform().LocalRotation() * glm::vec3(1, 0, 0),
                     {0, 0, -1}));  // 90 degrees about y
    ASSERT_EQ(map.GetTransform().ChildCount(), 2);

    GameObject& a = Child(map, 0);
    GameObject& b = Child(map, 1);
    EXPECT_TRUE(a.IsStatic());
    EXPECT_TRUE(Near(a.GetTransform().LocalScale(), {2, 2, 2}));
    EXPECT_TRUE(a.ActiveSelf());
    EXPECT_FALSE(b.ActiveSelf());
    // Reads the angles back from the stored quaternion, so this covers the conversion from the
    // file's degrees as well.
    EXPECT_TRUE(Near(glm::degrees(glm::eulerAngles(Child(b, 0).GetTransform().LocalRotation())),
                     {0, 0, 90}));

    auto* moverA = a.GetComponent<TplMover>();
    ASSERT_NE(moverA, nullptr);
    EXPECT_FLOAT_EQ(moverA->m_speed, 2.5f);
    EXPECT_EQ(moverA->m_count, 3);
    EXPECT_TRUE(moverA->m_loop);
    EXPECT_EQ(moverA->m_label, "left");
    EXPECT_TRUE(Near(moverA->m_offset, {0, 0.5f, 0}));
    EXPECT_EQ(moverA->m_steps, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(moverA->m_text);
    EXPECT_EQ(moverA->m_text->text, "Hello, level authors.\n");
    EXPECT_EQ(moverA->m_text, Resources::Load<TextAsset>("texts/hello"));  // shared, not reloaded

    // References point at objects and components of this copy.
    auto* moverB = b.GetComponent<TplMover>();
    // The first child refers to the second, which the file lists after it, so references can only
    // be linked once all the objects exist.
    EXPECT_EQ(moverA->m_target.Get(), &b);
    EXPECT_EQ(moverA->m_other.Get(), moverB);
    EXPECT_EQ(moverA->m_anchor.Get(), &map.GetTransform());
    EXPECT_EQ(moverB->m_target.Get(), &map);
    EXPECT_EQ(moverB->m_other.Get(), moverA);  // an object reference takes its first TplMover
    EXPECT_FALSE(moverB->IsEnabled());
    EXPECT_FALSE(moverB->m_text);

    // A derived component reads its base's fields too.
    auto* box = a.GetComponent<TplBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->m_size, 4.0f);
    EXPECT_TRUE(Near(box->m_extent, {1, 2, 3}));
}

TEST_F(TemplateTest, AwakeRunsAfterEveryFieldAndChildExists) {
    GameObject& map = Instantiate(*Map1());
    auto* group = map.GetComponent<TplGroup>();
    // The group sits on the root, so its Awake has to find movers further down the tree. It counts
    // both, although the second one's object is inactive.
    EXPECT_EQ(group->collectedAtAwake, 2);
    EXPECT_EQ(group->moversListedAtAwake, 2);
    auto* moverA = Child(map, 0).GetComponent<TplMover>();
    // The mover noted its speed inside Awake; 2.5 is the file's value, so the fields were filled
    // in before that.
    EXPECT_FLOAT_EQ(moverA->speedAtAwake, 2.5f);
    EXPECT_TRUE(moverA->otherValidAtAwake);  // a later sibling's component, already there
    // B is inactive: its mover awakes only when B is activated.
    EXPECT_EQ(TplMover::awakeCount, 1);
    Child(map, 1).SetActive(true);
    EXPECT_EQ(TplMover::awakeCount, 2);
}

TEST_F(TemplateTest, ComponentsThatChangeTheirChildrenInAwakeSeeThemAll) {
    // The group deactivates its children in its own Awake. That works only if the children are
    // already attached by then and the parent awakes before them.
    auto t = Template::Parse(
        R"({"name": "G", "components": [{"type": "TplGroup", "m_hideChildren": true}],
                                 "children": [{"name": "c1", "components": [{"type": "TplMover"}]}, {"name": "c2"}]})",
        "group.json");
    GameObject& g = Instantiate(*t);
    EXPECT_FALSE(Child(g, 0).ActiveSelf());
    EXPECT_FALSE(Child(g, 1).ActiveSelf());
    // Only c1 has a mover, so the group counts one although it has two children.
    EXPECT_EQ(g.GetComponent<TplGroup>()->collectedAtAwake, 1);
    EXPECT_EQ(TplMover::awakeCount, 0);  // hidden before it could wake
}

// A template instanced twice in one file and once inside another template: each copy has
// its own ids, takes the instance's name and place, and "set" overrides the template's
// values (references in it name ids of the instancing file).
TEST_F(TemplateTest, InstancesCopyTheirTemplateWithTheirOwnNamesPlacesAndFields) {
    // The same tile is used directly, with overrides, and again through a row, so ids repeat
    // across copies. A key such as "Face/TplBox" leads through the child Face to a component of
    // it, while "TplMover" means one on the tile itself.
    auto t = Template::Parse(R"({"name": "Board", "children": [
        {"template": "Parts/Tile", "name": "First", "id": "first", "position": [0, 5, 0]},
        {"template": "Parts/Tile", "name": "Second", "active": false,
         "set": {"TplMover": {"m_label": "second", "m_target": {"ref": "first"}},
                 "Face/TplBox": {"m_size": 9}}},
        {"template": "Parts/Row"},
        {"name": "Watcher", "components": [{"type": "TplMover", "m_target": {"ref": "first"}}]}]})",
                             "board.json");
    GameObject& board = Instantiate(*t);
    ASSERT_EQ(board.GetTransform().ChildCount(), 4);
    GameObject& first = Child(board, 0);
    GameObject& second = Child(board, 1);
    GameObject& row = Child(board, 2);

    struct Expect {
        GameObject* tile;
        const char* name;
        bool active;
        glm::vec3 position;
        const char* label;
        GameObject* target;  // nullptr: the copy's own face
        float faceSize;
    };
    // Second gives no position and so sits at the origin. It alone changes the label and the face
    // size, from 4 to 9. The target of Right is overridden inside the row's own file, so it must
    // resolve to the row's third child and not to anything on the board.
    const Expect cases[] = {
        {&first, "First", true, {0, 5, 0}, "tile", nullptr, 4},
        {&second, "Second", false, {0, 0, 0}, "second", &first, 9},
        {&Child(row, 0), "Left", true, {-1, 0, 0}, "tile", nullptr, 4},
        {&Child(row, 1), "Right", true, {1, 0, 0}, "tile", &Child(row, 2), 4},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& tile = *c.tile;
        EXPECT_EQ(tile.Name(), c.name);
        EXPECT_EQ(tile.ActiveSelf(), c.active);
        EXPECT_TRUE(Near(tile.GetTransform().LocalPosition(), c.position));
        auto* mover = tile.GetComponent<TplMover>();
        ASSERT_NE(mover, nullptr);
        EXPECT_FLOAT_EQ(mover->m_speed, 2.0f);  // the template's, not set
        EXPECT_EQ(mover->m_label, c.label);
        GameObject& face = Child(tile, 0);
        // Every tile carries the same reference to its face, so a copy that pointed at another
        // copy's face would fail here.
        EXPECT_EQ(mover->m_target.Get(), c.target ? c.target : &face);
        EXPECT_EQ(mover->m_other.Get(), mover);  // the template's root id names this copy
        EXPECT_FLOAT_EQ(face.GetComponent<TplBox>()->m_size, c.faceSize);
    }
    EXPECT_EQ(Child(board, 3).GetComponent<TplMover>()->m_target.Get(), &first);
    // Every active copy's mover woke once its fields, overrides included, were set.
    EXPECT_EQ(TplMover::awakeCount, 4);
    EXPECT_EQ(Child(row, 1).GetComponent<TplMover>()->speedAtAwake, 2.0f);
}

TEST_F(TemplateTest, InactiveRootStaysInactiveUntilActivated) {
    auto t = Template::Parse(
        R"({"name": "Hidden", "active": false, "components": [{"type": "TplMover", "m_speed": 7}]})",
        "hidden.json");
    // The parent is active, so only the template's own "active": false keeps the mover asleep.
    GameObject& parent = world.CreateObject("Panel");
    GameObject& hidden = Instantiate(*t, &parent.GetTransform());
    EXPECT_EQ(hidden.GetTransform().Parent(), &parent.GetTransform());
    EXPECT_FALSE(hidden.ActiveSelf());
    EXPECT_EQ(TplMover::awakeCount, 0);
    hidden.SetActive(true);
    EXPECT_EQ(TplMover::awakeCount, 1);
    // The speed was already in place when the late Awake ran: fields are filled in when the object
    // is built, not when it is activated.
    EXPECT_FLOAT_EQ(hidden.GetComponent<TplMover>()->speedAtAwake, 7.0f);
}

TEST_F(TemplateTest, CloneRemapsReferencesInsideAndKeepsOutsideOnes) {
    GameObject& outside = world.CreateObject("Outside");
    GameObject& map = Instantiate(*Map1());
    GameObject& a = Child(map, 0);
    auto* moverA = a.GetComponent<TplMover>();
    auto* moverB = Child(map, 1).GetComponent<TplMover>();
    // The changes made here give the clone two references that leave the tree, one from each
    // mover, and one value that differs from the file.
    moverB->m_target = &outside;  // outside the copied tree
    moverA->m_count = 42;         // live state, not the template's
    moverA->m_anchor = &outside.GetTransform();

    GameObject& copy = Clone(map);
    EXPECT_EQ(copy.Name(), "Map1(Clone)");
    EXPECT_NE(&copy, &map);
    ASSERT_EQ(copy.GetTransform().ChildCount(), 2);
    GameObject& ca = Child(copy, 0);
    GameObject& cb = Child(copy, 1);
    auto* copyA = ca.GetComponent<TplMover>();
    auto* copyB = cb.GetComponent<TplMover>();
    ASSERT_NE(copyA, moverA);

    // References that stayed within the original tree now lead to the matching objects of the
    // copy, in both directions between the two movers.
    EXPECT_EQ(copyA->m_target.Get(), &cb);
    EXPECT_EQ(copyA->m_other.Get(), copyB);
    // Objects outside the tree have no counterpart in the copy, so these references keep their
    // targets.
    EXPECT_EQ(copyA->m_anchor.Get(), &outside.GetTransform());
    EXPECT_EQ(copyB->m_target.Get(), &outside);
    EXPECT_EQ(copyB->m_other.Get(), copyA);
    auto* copyGroup = copy.GetComponent<TplGroup>();
    // References held in a list are redirected one by one, and their order is kept.
    ASSERT_EQ(copyGroup->m_movers.size(), 2u);
    EXPECT_EQ(copyGroup->m_movers[0].Get(), copyA);
    EXPECT_EQ(copyGroup->m_movers[1].Get(), copyB);

    // The file says 3; 42 shows that Clone reads the live component and does not go back to the
    // template.
    EXPECT_EQ(copyA->m_count, 42);
    EXPECT_EQ(copyA->m_steps, (std::vector<int>{1, 2, 3}));
    // The text asset is shared between original and copy; it is a resource and not part of the
    // object tree.
    EXPECT_EQ(copyA->m_text, moverA->m_text);
    EXPECT_TRUE(ca.IsStatic());
    // The inactive object and the disabled component are separate states, and both must survive
    // the copy.
    EXPECT_FALSE(cb.ActiveSelf());
    EXPECT_FALSE(copyB->IsEnabled());
    EXPECT_TRUE(Near(copy.GetTransform().Position(), map.GetTransform().Position()));
    EXPECT_TRUE(Near(Child(cb, 0).GetTransform().LocalEulerAngles(),
                     Child(Child(map, 1), 0).GetTransform().LocalEulerAngles()));
    auto* copyBox = ca.GetComponent<TplBox>();
    ASSERT_NE(copyBox, nullptr);
    EXPECT_FLOAT_EQ(copyBox->m_size, 4.0f);

    // The original is untouched and independent of its copy.
    EXPECT_EQ(moverA->m_target.Get(), &Child(map, 1));
    // If an original reference led into the copy, destroying the copy would invalidate it.
    Destroy(copy);
    EXPECT_TRUE(moverA->m_target.IsValid());
    EXPECT_TRUE(moverA->m_other.IsValid());
}

TEST_F(TemplateTest, CloneUnderAParentKeepsLocalOrWorldPlacement) {
    GameObject& parent = world.CreateObject("Parent");
    // An offset and a scale on the parent make local and world placement give different results.
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& marker = world.CreateObject("Marker");
    marker.GetTransform().SetLocalPosition({1, 2, 3});
    marker.SetActive(false);
    marker.AddComponent<TplMover>().m_speed = 3.0f;

    // Without the third argument the local values are kept: local (1, 2, 3) under this parent
    // means (12, 4, 6) in the world.
    GameObject& local = Clone(marker, &parent.GetTransform());
    EXPECT_EQ(local.GetTransform().Parent(), &parent.GetTransform());
    EXPECT_TRUE(Near(local.GetTransform().LocalPosition(), {1, 2, 3}));
    EXPECT_FALSE(local.ActiveSelf());  // a clone of a hidden template stays hidden
    EXPECT_FLOAT_EQ(local.GetComponent<TplMover>()->m_speed, 3.0f);

    // With true the world placement is kept, so the local values have to change: x becomes (1 -
    // 10) / 2 = -4.5, and the local scale becomes 0.5 to cancel the parent's 2.
    GameObject& world_ = Clone(marker, &parent.GetTransform(), true);
    EXPECT_TRUE(Near(world_.GetTransform().Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(world_.GetTransform().LossyScale(), {1, 1, 1}));
}

TEST_F(TemplateTest, CloneOfAnUnregisteredComponentFailsAndBuildsNothing) {
    GameObject& go = world.CreateObject("Odd");
    // The unregistered component sits on a child, so the error has to name both the object passed
    // to Clone and the one that holds the component.
    world.CreateObject("Child", &go.GetTransform()).AddComponent<TplUnregistered>();
    try {
        Clone(go);
        FAIL() << "expected a TemplateError";
    } catch (const TemplateError& e) {
        EXPECT_STREQ(e.what(),
                     "cannot copy \"Odd\": its object \"Child\" has a TplUnregistered, which is "
                     "not registered; "
                     "register it with ENGINE_REGISTER_COMPONENT");
    }
    // The one live root is the original; a half-built copy would make it two.
    EXPECT_EQ(LiveRoots(world), 1);
}

// Each case: template text (named "bad.json") and the exact error it gives.
struct BadCase {
    // The text is used as it stands, syntax errors included, since some cases test the JSON
    // parser's own messages.
    const char* json;
    // May contain @ROOT@ where the message quotes the resource folder, whose path differs from
    // machine to machine.
    const char* error;
};

TEST_F(TemplateTest, BadDataNamesTheFileAndTheJsonPath) {
    // Paths are JSON pointers, so a slash inside a key is written ~1: the key "Back/TplBox"
    // appears as Back~1TplBox. When the fault lies in a template that the text instances, the
    // message starts with that template's file and path and then tells where in bad.json it was
    // instanced.
    const BadCase cases[] = {
        {R"({"name": "x",})",
         "bad.json: malformed JSON: line 1, column 14: syntax error while parsing object key - "
         "unexpected '}'; "
         "expected string literal"},
        {R"([1, 2])", "bad.json: /: a template is one object (with \"name\"), found an array"},
        {R"({"components": []})", "bad.json: /: an object needs a \"name\""},
        {R"({"name": 3})", "bad.json: /name: expected a string, found an integer"},
        {R"({"name": "x", "chidren": []})",
         "bad.json: /chidren: unknown key; an object takes name, id, active, static, position, "
         "rotation, scale, components and children (or, as an instance, template and set)"},
        // Instances of a template resource.
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "colour": 1}]})",
         "bad.json: /children/0/colour: unknown key; an instance takes template, name, id, "
         "active, static, position, rotation, scale and set"},
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "children": []}]})",
         "bad.json: /children/0/children: an instance takes no children; add them to the "
         "template, or set fields of its components with \"set\""},
        {R"({"name": "x", "children": [{"template": 3}]})",
         "bad.json: /children/0/template: expected a template's resource path such as "
         "\"Templates/LevelItem\", found an integer"},
        {R"({"name": "x", "children": [{"template": "Parts/Nothing"}]})",
         "bad.json: /children/0/template: resource \"Parts/Nothing\" not found: looked for "
         "Parts/Nothing.json in @ROOT@"},
        {R"({"name": "x", "children": [{"template": "Parts/Loop"}]})",
         "Parts/Loop.json: /children/0/template: the template \"Parts/Loop\" is being built "
         "already: a template cannot contain itself (in the instance of \"Parts/Loop\" at "
         "bad.json: /children/0)"},
        {R"({"name": "x", "children": [{"template": "Parts/BadTile"}]})",
         "Parts/BadTile.json: /components/0/m_speed: expected a number, found a string (in the "
         "instance of \"Parts/BadTile\" at bad.json: /children/0)"},
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "position": [1, 2]}]})",
         "bad.json: /children/0/position: expected an array of 3 numbers, found an array of 2"},
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "set": {"TplGroup": {}}}]})",
         "bad.json: /children/0/set/TplGroup: \"Tile\" has no TplGroup component to set fields "
         "of"},
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "set": {"Back/TplBox": {}}}]})",
         "bad.json: /children/0/set/Back~1TplBox: \"Tile\" has no child \"Back\"; a key of "
         "\"set\" is a component type, after the names of the children that lead to its object "
         "(\"Glow/Image\")"},
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "set": {"Face/TplBox": {"m_sise": 1}}}]})",
         "bad.json: /children/0/set/Face~1TplBox/m_sise: TplBox has no field \"m_sise\" (did "
         "you mean \"m_size\"?)"},
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "set": {"TplMover": {"m_speed": "fast"}}}]})",
         "bad.json: /children/0/set/TplMover/m_speed: expected a number, found a string"},
        {R"({"name": "x", "children": [{"template": "Parts/Tile", "set": {"TplMover": {"m_target": {"ref": "face"}}}}]})",
         "bad.json: /children/0/set/TplMover/m_target: no object or component has the id "
         "\"face\"; this file gives no ids (add \"id\" to the target)"},
        {R"({"name": "x", "position": [1, 2]})",
         "bad.json: /position: expected an array of 3 numbers, found an array of 2"},
        {R"({"name": "x", "scale": [1, "2", 3]})",
         "bad.json: /scale/1: expected a number, found a string"},
        {R"({"name": "x", "rotation": {"y": 90}})",
         "bad.json: /rotation: expected 3 numbers (Euler angles in degrees) or 4 (a quaternion x, "
         "y, z, w), found an "
         "object"},
        {R"({"name": "x", "children": [{"name": "y", "active": "no"}]})",
         "bad.json: /children/0/active: expected a boolean, found a string"},
        {R"({"name": "x", "components": [{"m_speed": 1}]})",
         "bad.json: /components/0: a component needs \"type\", the registered name of its class"},
        {R"({"name": "x", "components": [{"type": "TplMovr"}]})",
         "bad.json: /components/0/type: unknown component type \"TplMovr\" (did you mean "
         "\"TplMover\"?)"},
        {R"({"name": "x", "components": [{"type": "NoSuchThingAnywhere"}]})",
         "bad.json: /components/0/type: unknown component type \"NoSuchThingAnywhere\"; a "
         "component type is "
         "registered with ENGINE_REGISTER_COMPONENT next to its class"},
        {R"({"name": "x", "components": [{"type": "TplGroup", "m_hide": true}]})",
         "bad.json: /components/0/m_hide: TplGroup has no field \"m_hide\"; its fields are "
         "\"m_hideChildren\", "
         "\"m_movers\""},
        {R"({"name": "x", "components": [{"type": "TplBox", "m_sise": 1}]})",
         "bad.json: /components/0/m_sise: TplBox has no field \"m_sise\" (did you mean "
         "\"m_size\"?); its fields are "
         "\"m_size\", \"m_extent\""},
        {R"({"name": "x", "children": [{"name": "y", "components": [{"type": "TplGroup"}, {"type": "TplMover", "m_speed": "fast"}]}]})",
         "bad.json: /children/0/components/1/m_speed: expected a number, found a string"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_count": 2.5}]})",
         "bad.json: /components/0/m_count: expected an integer, found a number"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_count": 3000000000}]})",
         "bad.json: /components/0/m_count: the integer 3000000000 is out of range"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_speed": 1e40}]})",
         "bad.json: /components/0/m_speed: the number 1e+40 is out of range for a 32-bit float"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_speed": 1e400}]})",
         "bad.json: /components/0/m_speed: the number 1e400 is too large for any field (numbers "
         "reach about 1.8e308, and a field takes at most its type's range)"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_steps": [1, -2e999]}]})",
         "bad.json: /components/0/m_steps/1: the number -2e999 is too large for any field "
         "(numbers reach about 1.8e308, and a field takes at most its type's range)"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_steps": [1, true]}]})",
         "bad.json: /components/0/m_steps/1: expected an integer, found a boolean"},
        {R"({"name": "x", "components": [{"type": "TplMover", "enabled": 1}]})",
         "bad.json: /components/0/enabled: expected a boolean, found an integer"},
        {R"({"name": "x", "id": "a", "components": [{"type": "TplMover", "m_target": {"ref": "b"}}]})",
         "bad.json: /components/0/m_target: no object or component has the id \"b\"; ids in this "
         "file: \"a\""},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_target": "a"}]})",
         "bad.json: /components/0/m_target: expected a reference {\"ref\": \"<id>\"} or null, "
         "found a string"},
        {R"({"name": "x", "id": "a", "components": [{"type": "TplMover", "m_target": {"ref": "a", "to": 1}}]})",
         "bad.json: /components/0/m_target: a reference has \"ref\" and optionally \"component\", "
         "not \"to\""},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_other": {"ref": "a"}}], "children": [{"name": "y", "id": "a"}]})",
         "bad.json: /components/0/m_other: the reference names object \"y\", which has no TplMover "
         "component"},
        {R"({"name": "x", "components": [{"type": "TplBox", "id": "box"}, {"type": "TplMover", "m_other": {"ref": "box"}}]})",
         "bad.json: /components/1/m_other: the reference names a TplBox of object \"x\", not a "
         "TplMover"},
        {R"({"name": "x", "id": "a", "components": [{"type": "TplMover", "m_target": {"ref": "a", "component": "TplGroup"}}]})",
         "bad.json: /components/0/m_target: object \"x\" (id \"a\") has no TplGroup component"},
        {R"({"name": "x", "id": "a", "children": [{"name": "y", "id": "a"}]})",
         "bad.json: /children/0/id: the id \"a\" is already used at /id; ids must be unique in a "
         "file"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_text": "texts/nothing"}]})",
         "bad.json: /components/0/m_text: resource \"texts/nothing\" not found: looked for "
         "texts/nothing.txt in "
         "@ROOT@"},
        {R"({"name": "x", "components": [{"type": "TplMover", "m_text": "../secret"}]})",
         "bad.json: /components/0/m_text: resource path \"../secret\" is not a relative path below "
         "the resources "
         "folder; write it like \"Level/Map3\""},
        {R"({"name": "x", "components": [{"type": "TplShape"}, {"type": "TplMover", "m_text": 5}]})",
         "bad.json: /components/1/m_text: expected a resource path (a string) or null, found an "
         "integer"},
    };
    const std::string root = Resources::Root().string();
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.json);
        std::string expected = c.error;
        // No case has the marker more than once, so replacing the first is enough; 6 is the
        // marker's length.
        if (auto at = expected.find("@ROOT@"); at != std::string::npos)
            expected.replace(at, 6, root);
        try {
            // Some errors surface while parsing and others only while building, so both calls
            // share one try block and either may throw.
            auto t = Template::Parse(c.json, "bad.json");
            Instantiate(*t);
            // ADD_FAILURE records the miss and lets the loop go on to the remaining cases; FAIL
            // would leave the test.
            ADD_FAILURE() << "expected a TemplateError";
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.what(), expected);
        }
        // Some cases fail deep in the tree, after other objects were read. Whatever was built by
        // then must be gone again, and no mover may have woken.
        EXPECT_EQ(LiveRoots(world), 0);
        EXPECT_EQ(TplMover::awakeCount, 0);
    }
    // Destroyed roots stay listed until a frame ends, so the list itself can be checked for
    // emptiness only after a step.
    world.Step(0.02f);
    EXPECT_TRUE(world.Roots().empty());
}

// A reference a component declares required is checked once every field is read: data
// that leaves it out, sets it to null or gives an empty list is refused with the file, the
// component's path and what to set it to, and nothing of it stays.
TEST_F(TemplateTest, ARequiredReferenceLeftEmptyIsRefusedNamingFileAndPath) {
    const std::string needs = "TplNeeds on \"b\" needs ";
    // The fields text is placed inside the component's JSON after its type, so each case decides
    // which references are there at all.
    struct Case {
        const char* name;
        const char* fields;
        std::string error;  // empty: loads
    } cases[] = {
        {"all set", R"("m_target": {"ref": "a"}, "m_list": [{"ref": "a"}])", ""},
        {"target left out", R"("m_list": [{"ref": "a"}])",
         "needs.json: /children/1/components/0: " + needs +
             "\"m_target\", which is missing or empty; set it to the object it follows"},
        {"target null", R"("m_target": null, "m_list": [{"ref": "a"}])",
         "needs.json: /children/1/components/0: " + needs +
             "\"m_target\", which is missing or empty; set it to the object it follows"},
        {"empty list", R"("m_target": {"ref": "a"}, "m_list": [])",
         "needs.json: /children/1/components/0: " + needs +
             "\"m_list\", which is missing or empty; set it to the objects it lines up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The component under test is the first one on the second child, hence
        // /children/1/components/0 in the errors. The first child exists to be the target of the
        // references.
        const std::string json =
            std::string(R"({"name": "root", "children": [{"name": "a", "id": "a"},
                {"name": "b", "components": [{"type": "TplNeeds", )") +
            c.fields + "}]}]}";
        try {
            // The parsed template is a temporary that ends with this statement, while the objects
            // built from it belong to the world and live on.
            GameObject& root = Instantiate(*Template::Parse(json, "needs.json"));
            // A case that ought to be refused but loads is caught here, since its expected error
            // is not empty.
            EXPECT_EQ(c.error, "") << "loaded";
            world.Destroy(root);
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        // Ends the frame, so one case's destroyed tree is not carried into the next.
        world.Step(0.02f);
        EXPECT_EQ(LiveRoots(world), 0);
    }
}

// `objects` objects, each the only child of the one before.
std::string NestedChildren(size_t objects) {
    std::string json;
    // Starts at 1 because the leaf is an object too: 3 objects are two "n" around one "leaf". The
    // second loop closes the same number of wrappers.
    for (size_t i = 1; i < objects; ++i) json += R"({"name": "n", "children": [)";
    json += R"({"name": "leaf"})";
    for (size_t i = 1; i < objects; ++i) json += "]}";
    return json;
}

// An object whose position holds `arrays` arrays, each the only element of the one before.
std::string NestedArrays(size_t arrays) {
    // The innermost array is empty: 2 gives [[]]. The text is valid JSON, so what is refused is
    // the depth or the shape, not the syntax.
    return R"({"name": "x", "position": )" + std::string(arrays, '[') + std::string(arrays, ']') +
           "}";
}

// Builds the long paths in the expected errors: "/0" three times gives "/0/0/0".
std::string Repeat(const std::string& segment, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += segment;
    return out;
}

TEST_F(TemplateTest, NestingBeyondTheLimitsIsRefusedWithItsPath) {
    // The sizes come from the constants but the messages below spell out 256, so changing either
    // limit means changing these texts as well.
    const size_t objects = Template::kMaxObjectDepth, arrays = Template::kMaxArrayDepth;
    const std::string limits =
        " deep here; a file may nest at most 256 objects and 256 arrays "
        "inside one another (flatten the tree)";
    struct Case {
        const char* what;
        std::string json;
        std::string error;
    };
    // The root counts as the first object, so object 257 lies 256 steps down and its path has 256
    // "/children/0". Arrays work alike, with /position as the first. Exactly 256 arrays pass the
    // depth check and fail only for their shape. In a scene the object that holds "roots" counts
    // too, so 256 nested objects are already one too many, and the path has 255 steps after
    // /roots/0.
    const Case cases[] = {
        {"objects one past the limit", NestedChildren(objects + 1),
         "deep.json: " + Repeat("/children/0", objects) + ": objects nest more than 256" + limits},
        {"arrays one past the limit", NestedArrays(arrays + 1),
         "deep.json: /position" + Repeat("/0", arrays) + ": arrays nest more than 256" + limits},
        {"arrays at the limit", NestedArrays(arrays),
         "deep.json: /position: expected an array of 3 numbers, found an array of 1"},
        // Sizes that overflowed the stack when the tree was built or copied.
        {"15,000 objects", NestedChildren(15000),
         "deep.json: " + Repeat("/children/0", objects) + ": objects nest more than 256" + limits},
        {"87,000 arrays (175 KB)", NestedArrays(87000),
         "deep.json: /position" + Repeat("/0", arrays) + ": arrays nest more than 256" + limits},
        {"objects in a scene", R"({"roots": [)" + NestedChildren(objects) + "]}",
         "deep.json: /roots/0" + Repeat("/children/0", objects - 1) +
             ": objects nest more than 256" + limits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Scene texts are told apart by how they begin, because they go through the scene
            // loader and not through Template::Parse.
            if (c.json.starts_with(R"({"roots")"))
                LoadSceneFromText(c.json, "deep.json", world);
            else
                Instantiate(*Template::Parse(c.json, "deep.json"));
            ADD_FAILURE() << "expected a TemplateError";
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_EQ(LiveRoots(world), 0);
    }
}

TEST_F(TemplateTest, ATreeAtTheDepthLimitIsBuiltAndCloned) {
    // One object fewer than the smallest refused tree, so the limit itself is still allowed.
    GameObject& root =
        Instantiate(*Template::Parse(NestedChildren(Template::kMaxObjectDepth), "deep.json"));
    // The list is built before the loop body runs, so the clone is made from the untouched
    // original and both trees get the same walk.
    for (GameObject* copy : {&root, &Clone(root)}) {
        // Starts at 1 for the root and adds one for each step down the only child, until an object
        // has none.
        size_t depth = 1;
        for (Transform* t = &copy->GetTransform(); t->ChildCount() > 0; t = &t->GetChild(0))
            ++depth;
        EXPECT_EQ(depth, Template::kMaxObjectDepth);
    }
}

TEST_F(TemplateTest, MissingOrMalformedFilesLogOneErrorAndGiveNothing) {
    std::vector<std::string> errors;
    // Collects errors only, so messages of other levels do not disturb the count.
    ScopedConsoleSink sink([&](LogLevel level, const std::string& message, const Object*) {
        if (level == LogLevel::Error) errors.push_back(message);
    });
    // A missing file is not an exception here: the caller gets null and the console one message.
    EXPECT_EQ(Resources::Load<Template>("Level/Map99"), nullptr);
    EXPECT_EQ(Resources::Load<Template>("Level/Broken"), nullptr);
    // One message per load; a second one for the same failure would make this three or more.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "resource \"Level/Map99\" not found: looked for Level/Map99.json in " +
                             Resources::Root().string());
    EXPECT_EQ(errors[1],
              "Level/Broken.json: malformed JSON: line 4, column 18: syntax error while parsing "
              "object key - "
              "unexpected '}'; expected string literal");
}

TEST_F(TemplateTest, SceneRootsShareIdsAndReplaceTheUnloadedScene) {
    GameObject& kept = world.CreateObject("GameManager");
    // Must be set before the scene loads, as the load removes the roots that lack it.
    kept.DontDestroyOnLoad();
    world.CreateObject("OldLevel");
    // The mover in the second root refers to an id in the first: ids cover the whole scene file
    // and not one root at a time.
    auto roots = LoadSceneFromText(R"({"roots": [
        {"name": "Canvas", "children": [{"name": "Panel", "id": "panel"}]},
        {"name": "Register", "components": [{"type": "TplMover", "m_target": {"ref": "panel"}}]}]})",
                                   "scenes/Test.json", world);
    ASSERT_EQ(roots.size(), 2u);
    // Checked without a step in between, so the old scene's objects are out of reach of Find as
    // soon as the load returns.
    EXPECT_EQ(world.Find("OldLevel"), nullptr);
    EXPECT_EQ(world.Find("GameManager"), &kept);
    EXPECT_EQ(roots[1]->GetComponent<TplMover>()->m_target.Get(), world.Find("Panel"));

    // Bad data in a later root leaves none of the scene's roots behind.
    EXPECT_THROW(LoadSceneFromText(R"({"roots": [{"name": "A"}, {"name": "B", "colour": 1}]})",
                                   "scenes/Bad.json", world),
                 TemplateError);
    // Root A is sound and comes before the faulty one, so it shows that a scene is loaded as a
    // whole or not at all.
    EXPECT_EQ(world.Find("A"), nullptr);
    try {
        LoadSceneFromText(R"({"roots": [{"name": "A"}, {"name": "B", "active": 0}]})",
                          "scenes/Bad.json", world);
    } catch (const TemplateError& e) {
        EXPECT_STREQ(e.what(),
                     "scenes/Bad.json: /roots/1/active: expected a boolean, found an integer");
    }
    // A scene file that is missing throws, unlike a missing template resource, which gives null
    // and a logged error.
    EXPECT_THROW(LoadScene("no/such/scene.json", world), TemplateError);
}

}  // namespace
