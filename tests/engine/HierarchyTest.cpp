#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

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
    world.Destroy(shown);
    EXPECT_EQ(GameObject::Find("target"), nullptr);
    hidden.SetActive(true);
    EXPECT_EQ(GameObject::Find("target"), &hidden);
    root.SetActive(false);
    EXPECT_EQ(GameObject::Find("target"), nullptr);
    EXPECT_TRUE(hidden.ActiveSelf());
    EXPECT_FALSE(hidden.ActiveInHierarchy());
}

TEST(HierarchyTest, ReparentKeepsWorldOrLocalPlacement) {
    World world;
    auto& parent = world.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    parent.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto& child = world.CreateObject("child");
    child.GetTransform().SetLocalPosition({1, 2, 3});

    child.GetTransform().SetParent(&parent.GetTransform(), true);
    ExpectNear(child.GetTransform().Position(), {1, 2, 3});
    ExpectNear(child.GetTransform().LossyScale(), {1, 1, 1});

    auto& other = world.CreateObject("other");
    other.GetTransform().SetLocalPosition({1, 0, 0});
    other.GetTransform().SetParent(&parent.GetTransform(), false);
    ExpectNear(other.GetTransform().LocalPosition(), {1, 0, 0});
    ExpectNear(other.GetTransform().Position(),
               {10, 0, -2});  // rotated 90 degrees about y, scaled 2

    child.GetTransform().SetParent(nullptr, true);
    ExpectNear(child.GetTransform().Position(), {1, 2, 3});
    EXPECT_THROW(parent.GetTransform().SetParent(&other.GetTransform()), std::logic_error);
}

TEST(HierarchyTest, SiblingOrderAndChildren) {
    World world;
    auto& p = world.CreateObject("p");
    auto& a = world.CreateObject("a", &p.GetTransform());
    auto& b = world.CreateObject("b", &p.GetTransform());
    auto& c = world.CreateObject("c", &p.GetTransform());
    EXPECT_EQ(p.GetTransform().ChildCount(), 3);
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
    for (GameObject* go : {&b, &a1, &root, &a}) go->AddComponent<Tag>();
    a.SetActive(false);

    auto names = [](const std::vector<Tag*>& tags) {
        std::string s;
        for (Tag* t : tags) s += t->GetGameObject().Name() + " ";
        return s;
    };
    EXPECT_EQ(names(root.GetComponentsInChildren<Tag>()), "root b ");
    EXPECT_EQ(names(root.GetComponentsInChildren<Tag>(true)), "root a a1 b ");
    EXPECT_EQ(root.GetComponentInChildren<Tag>(), root.GetComponent<Tag>());
}

TEST(HierarchyTest, ChangingChildrenWhileTheyAreWalkedFailsLoudly) {
    World world;
    auto& p = world.CreateObject("p");
    world.CreateObject("a", &p.GetTransform());
    auto& other = world.CreateObject("other");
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
    EXPECT_EQ(p.GetTransform().ChildCount(), 2);
    world.Step(0.02f);
    EXPECT_EQ(p.GetTransform().ChildCount(), 0);
}

}  // namespace
