/*
 * Checks the object tree of a World: lookup by name and path, moves between parents, child order,
 * component search, and the active state that objects inherit from their ancestors. Two timings
 * matter: a destroyed object is skipped by lookups at once but stays in its parent's child list
 * until World::Step ends the frame, while a change of an active flag or parent takes effect
 * immediately. The last test runs a table of changes and compares the engine's answer with
 * WalkedUp, which works it out afresh from the objects' own flags.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

struct Tag : Component {};

TEST(HierarchyTest, FindSkipsInactiveAndDestroyedObjects) {
    World world;
    auto& root = world.CreateObject("root");
    auto& hidden = world.CreateObject("target", &root.GetTransform());
    hidden.SetActive(false);
    auto& shown = world.CreateObject("target", &root.GetTransform());
    EXPECT_EQ(GameObject::Find("target"), &shown);
    // No step is run, so the lookup itself must pass over objects marked for destruction.
    world.Destroy(shown);
    EXPECT_EQ(GameObject::Find("target"), nullptr);
    hidden.SetActive(true);
    EXPECT_EQ(GameObject::Find("target"), &hidden);
    root.SetActive(false);
    EXPECT_EQ(GameObject::Find("target"), nullptr);
    // Hiding root leaves hidden's own flag set; the state it inherits is what keeps Find from
    // returning it.
    EXPECT_TRUE(hidden.ActiveSelf());
    EXPECT_FALSE(hidden.ActiveInHierarchy());
}

// Tools and tests name what a scene holds, shown or not: a path sees inactive objects, and
// each step after the first is a child of the one before.
TEST(HierarchyTest, FindPathNamesAChainOfChildrenActiveOrNot) {
    World world;
    auto& panel = world.CreateObject("Panel");
    panel.SetActive(false);
    auto& button = world.CreateObject("Button", &panel.GetTransform());
    auto& caption = world.CreateObject("Caption", &button.GetTransform());
    // A second Caption directly under Panel: a search that ignored the middle step could return it
    // instead of the one under Button.
    world.CreateObject("Caption", &panel.GetTransform());
    EXPECT_EQ(world.FindPath("Panel"), &panel);
    EXPECT_EQ(world.FindPath("Panel/Button/Caption"), &caption);
    EXPECT_EQ(world.FindPath("Button/Caption"), &caption) << "the first step is found anywhere";
    EXPECT_EQ(world.FindPath("Panel/Missing/Caption"), nullptr);
    EXPECT_EQ(world.FindPath("Panel/Button/Caption/More"), nullptr);
    world.Destroy(button);
    EXPECT_EQ(world.FindPath("Panel/Button"), nullptr);
}

TEST(HierarchyTest, ReparentKeepsWorldOrLocalPlacement) {
    World world;
    auto& parent = world.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    parent.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto& child = world.CreateObject("child");
    child.GetTransform().SetLocalPosition({1, 2, 3});

    // Keeping the world placement means new local values: under a parent scaled by 2, the child's
    // local scale has to become 0.5 for its world scale to stay 1.
    child.GetTransform().SetParent(&parent.GetTransform(), true);
    ExpectNear(child.GetTransform().Position(), {1, 2, 3});
    ExpectNear(child.GetTransform().LossyScale(), {1, 1, 1});

    auto& other = world.CreateObject("other");
    other.GetTransform().SetLocalPosition({1, 0, 0});
    other.GetTransform().SetParent(&parent.GetTransform(), false);
    ExpectNear(other.GetTransform().LocalPosition(), {1, 0, 0});
    // The parent scales (1, 0, 0) to (2, 0, 0), the turn about y makes it (0, 0, -2), and the
    // offset of 10 along x gives (10, 0, -2).
    ExpectNear(other.GetTransform().Position(),
               {10, 0, -2});  // rotated 90 degrees about y, scaled 2

    child.GetTransform().SetParent(nullptr, true);
    ExpectNear(child.GetTransform().Position(), {1, 2, 3});
    // other is a child of parent by now, so this would close a loop, and a walk up the parents
    // would not end.
    EXPECT_THROW(parent.GetTransform().SetParent(&other.GetTransform()), std::logic_error);
}

TEST(HierarchyTest, SiblingOrderAndChildren) {
    World world;
    auto& p = world.CreateObject("p");
    auto& a = world.CreateObject("a", &p.GetTransform());
    auto& b = world.CreateObject("b", &p.GetTransform());
    auto& c = world.CreateObject("c", &p.GetTransform());
    EXPECT_EQ(p.GetTransform().ChildCount(), 3);
    // The order goes from a b c to b c a, and placing c at index 0 below makes it c b a.
    a.GetTransform().SetAsLastSibling();
    EXPECT_EQ(&p.GetTransform().GetChild(0), &b.GetTransform());
    EXPECT_EQ(&p.GetTransform().GetChild(2), &a.GetTransform());
    EXPECT_EQ(a.GetTransform().SiblingIndex(), 2);
    c.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(p.GetTransform().FindChild("c"), &c.GetTransform());
    EXPECT_EQ(p.GetTransform().GetChild(0).GetGameObject().Name(), "c");
    EXPECT_THROW(p.GetTransform().GetChild(3), std::out_of_range);
}

TEST(HierarchyTest, ComponentsInChildrenInHierarchyOrder) {
    World world;
    auto& root = world.CreateObject("root");
    auto& a = world.CreateObject("a", &root.GetTransform());
    auto& a1 = world.CreateObject("a1", &a.GetTransform());
    auto& b = world.CreateObject("b", &root.GetTransform());
    // Added in an order unlike the tree's, so that the result cannot come from the order of
    // creation: parents come before their children, and a with its child a1 before b.
    for (GameObject* go : {&b, &a1, &root, &a}) go->AddComponent<Tag>();
    a.SetActive(false);

    auto names = [](const std::vector<Tag*>& tags) {
        std::string s;
        for (Tag* t : tags) s += t->GetGameObject().Name() + " ";
        return s;
    };
    // a1 is left out although its own flag is set, because its parent a is inactive.
    EXPECT_EQ(names(root.GetComponentsInChildren<Tag>()), "root b ");
    EXPECT_EQ(names(root.GetComponentsInChildren<Tag>(true)), "root a a1 b ");
    EXPECT_EQ(root.GetComponentInChildren<Tag>(), root.GetComponent<Tag>());
}

TEST(HierarchyTest, ChangingChildrenWhileTheyAreWalkedFailsLoudly) {
    World world;
    auto& p = world.CreateObject("p");
    world.CreateObject("a", &p.GetTransform());
    auto& other = world.CreateObject("other");
    // The callback adds a child to the very list being walked, which must raise an error instead
    // of letting the walk go on over a changed list.
    EXPECT_THROW(p.GetTransform().ForEachChild(
                     [&](Transform&) { other.GetTransform().SetParent(&p.GetTransform()); }),
                 std::logic_error);
}

TEST(HierarchyTest, DestroyedChildStaysCountedUntilFrameEnd) {
    World world;
    auto& p = world.CreateObject("p");
    world.CreateObject("a", &p.GetTransform());
    world.CreateObject("b", &p.GetTransform());
    // Destroying children by index works as it reads because they leave at the frame's end.
    for (int i = 0; i < p.GetTransform().ChildCount(); ++i)
        world.Destroy(p.GetTransform().GetChild(i).GetGameObject());
    // Had a left the list at once, the count would have dropped to 1 when i reached 1, and the
    // loop would have ended with b still alive.
    EXPECT_EQ(p.GetTransform().ChildCount(), 2);
    world.Step(0.02f);
    EXPECT_EQ(p.GetTransform().ChildCount(), 0);
}

}  // namespace

namespace {
// What ActiveInHierarchy must say: the object and every ancestor active.
bool WalkedUp(const GameObject& go) {
    for (const Transform* t = &go.GetTransform(); t; t = t->Parent())
        if (!t->GetGameObject().ActiveSelf()) return false;
    return true;
}

// Records, inside its own OnDisable / OnEnable, what the objects around it read then.
struct Observer : Component {
    std::vector<GameObject*> watched;
    // One row per callback, with one entry per watched object in the same order, telling whether
    // its state agreed with WalkedUp at that moment.
    std::vector<std::vector<bool>> seen;
    void Record() {
        seen.emplace_back();
        for (GameObject* go : watched)
            seen.back().push_back(go->ActiveInHierarchy() == WalkedUp(*go));
    }
    void OnEnable() override { Record(); }
    void OnDisable() override { Record(); }
};
}  // namespace

// Every change of an active flag or a parent leaves each object's ActiveInHierarchy equal to
// the walk up its parents, for the whole subtree at once (callbacks already see it), and an
// object made under an inactive parent starts inactive in the hierarchy.
TEST(HierarchyTest, ActiveInHierarchyFollowsEveryFlagAndParentChange) {
    World world;
    // a > b > c > d, and e beside a; an observer on d watches them all.
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b", &a.GetTransform());
    GameObject& c = world.CreateObject("c", &b.GetTransform());
    GameObject& d = world.CreateObject("d", &c.GetTransform());
    GameObject& e = world.CreateObject("e");
    std::vector<GameObject*> all = {&a, &b, &c, &d, &e};
    auto& observer = d.AddComponent<Observer>();
    observer.watched = all;
    observer.seen.clear();  // its OnEnable in AddComponent watched nothing yet
    enum class Op { Hide, Show, MoveUnder, MoveToRoot };
    struct Step {
        Op op;
        GameObject* target;
        GameObject* parent;
    };
    // The state d has in the hierarchy flips eight times: off with b, on when d itself is shown,
    // off under the hidden e, on with e, off when e goes under the hidden a, on when c moves to
    // the root, off with c, on under a. Between them lie steps that must not affect it, such as
    // showing b while d's own flag is off.
    const std::vector<Step> steps = {
        {Op::Hide, &b, nullptr},       {Op::Hide, &d, nullptr}, {Op::Show, &b, nullptr},
        {Op::Show, &d, nullptr},       {Op::Hide, &e, nullptr}, {Op::MoveUnder, &c, &e},
        {Op::Show, &e, nullptr},       {Op::Hide, &a, nullptr}, {Op::MoveUnder, &e, &a},
        {Op::MoveToRoot, &c, nullptr}, {Op::Show, &a, nullptr}, {Op::MoveUnder, &c, &b},
        {Op::Hide, &c, nullptr},       {Op::MoveUnder, &d, &a}, {Op::Show, &c, nullptr},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        switch (s.op) {
            case Op::Hide:
                s.target->SetActive(false);
                break;
            case Op::Show:
                s.target->SetActive(true);
                break;
            case Op::MoveUnder:
                s.target->GetTransform().SetParent(&s.parent->GetTransform());
                break;
            case Op::MoveToRoot:
                s.target->GetTransform().SetParent(nullptr);
                break;
        }
        for (GameObject* go : all)
            EXPECT_EQ(go->ActiveInHierarchy(), WalkedUp(*go)) << "step " << i << ", " << go->Name();
    }
    // Without recorded rows the loops below would check nothing and still pass.
    ASSERT_GT(observer.seen.size(), 4u) << "d was switched off and on along the way";
    for (size_t i = 0; i < observer.seen.size(); ++i)
        for (size_t j = 0; j < all.size(); ++j)
            EXPECT_TRUE(observer.seen[i][j]) << "callback " << i << " read " << all[j]->Name();

    // e sits under a, which the table leaves active, so e's own flag decides here. g is made under
    // f, whose own flag is set but which is hidden through e, so the parent's inherited state has
    // to be passed on.
    e.SetActive(false);
    GameObject& f = world.CreateObject("f", &e.GetTransform());
    GameObject& g = world.CreateObject("g", &f.GetTransform());
    EXPECT_FALSE(g.ActiveInHierarchy());
    e.SetActive(true);
    EXPECT_TRUE(g.ActiveInHierarchy());
}
