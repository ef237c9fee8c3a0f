#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ComponentCast.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

struct Listener {
    virtual ~Listener() = default;
    virtual int Id() const = 0;
};
struct Plain : Component {};
struct Derived : Plain {};
// Its Component part is not at its start and it is a Listener too, so each cast moves the
// pointer: a table that kept the pointer rather than the offset would answer wrongly for
// the second object of the type.
struct Padding {
    virtual ~Padding() = default;
    double pad[3] = {};
};
struct Shifted : Padding, Component, Listener {
    explicit Shifted(int id) : id(id) {}
    int Id() const override { return id; }
    int id;
};

// Every cast of every component, against dynamic_cast.
template <class T>
void ExpectSameAsDynamicCast(const std::vector<Component*>& components) {
    for (Component* c : components) {
        EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << typeid(T).name();
        const Component* constant = c;
        EXPECT_EQ(ComponentCast<const T>(constant), dynamic_cast<const T*>(constant));
    }
}

TEST(ComponentCast, AnswersAsDynamicCastAlsoOnceTheTypesWereSeen) {
    World world;
    GameObject& go = world.CreateObject("object");
    std::vector<Component*> components = {&go.AddComponent<Plain>(), &go.AddComponent<Derived>(),
                                          &go.AddComponent<Shifted>(1),
                                          &go.AddComponent<Shifted>(2)};
    // The first round fills the tables; the second answers from them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ExpectSameAsDynamicCast<Plain>(components);
        ExpectSameAsDynamicCast<Derived>(components);
        ExpectSameAsDynamicCast<Shifted>(components);
        ExpectSameAsDynamicCast<Listener>(components);
        ExpectSameAsDynamicCast<Padding>(components);
        EXPECT_EQ(ComponentCast<Listener>(components[2])->Id(), 1);
        EXPECT_EQ(ComponentCast<Listener>(components[3])->Id(), 2);
        EXPECT_EQ(go.GetComponent<Derived>(), components[1]);
        EXPECT_EQ(go.GetComponents<Plain>(),
                  (std::vector<Plain*>{static_cast<Plain*>(components[0]),
                                       static_cast<Derived*>(components[1])}));
    }
    EXPECT_EQ(ComponentCast<Plain>(static_cast<Component*>(nullptr)), nullptr);
}

}  // namespace
