/*
 * Covers the facade with its managers, the singleton template, and the small dictionary and object
 * helpers. The facade tests register managers and read g_inits to see when and on which object
 * Init ran. Managers live as components on one shared "GameManager" object, which is created with
 * the first of them. The helper tests need no fixture and use plain maps, values and a world of
 * their own.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "engine/core/GameObject.h"
#include "framework/core/DictionaryExtension.h"
#include "framework/core/ObjectExtension.h"
#include "framework/core/XFacade.h"
#include "framework/core/XSingleton.h"

using namespace Corvel;

namespace {

std::vector<std::string> g_inits;

struct XFirstManager : XManager {
    // Reading the object's name here proves that the manager is already attached to its game
    // object when Init runs.
    void Init() override { g_inits.push_back("XFirstManager:" + GetGameObject().Name()); }
};
struct XSecondManager : XManager {
    void Init() override { g_inits.push_back("XSecondManager"); }
};
namespace other {
// Same simple class name as the manager above, another type.
struct XSecondManager : XManager {};
}  // namespace other

class XFacadeTest : public fwtest::FrameworkTest {
protected:
    XFacadeTest() { g_inits.clear(); }
};

TEST_F(XFacadeTest, ANewFacadeHasAControllerAndNoManagers) {
    ASSERT_NE(facade->Controller(), nullptr);
    EXPECT_EQ(facade->GetManager<XFirstManager>(), nullptr);
    EXPECT_EQ(world.Find("GameManager"), nullptr)
        << "the manager object comes with the first manager";
}

// The second registration returns the stored manager and runs no Init, so two classes give two
// g_inits entries in spite of three calls. Both managers sit on the same object, which is marked
// to survive scene loads.
TEST_F(XFacadeTest, RegisteringTwiceMakesOneInitialisedManagerOnGameManager) {
    XFirstManager* first = facade->RegisterManager<XFirstManager>();
    EXPECT_EQ(g_inits, (std::vector<std::string>{"XFirstManager:GameManager"}))
        << "Init runs inside the call that adds the manager";
    EXPECT_EQ(facade->RegisterManager<XFirstManager>(), first);
    facade->RegisterManager<XSecondManager>();
    EXPECT_EQ(g_inits.size(), 2u);
    EXPECT_EQ(facade->GetManager<XFirstManager>(), first);

    engine::GameObject* manager = world.Find("GameManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->SurvivesSceneLoad());
    EXPECT_EQ(manager->GetComponents<XFirstManager>().size(), 1u);
    EXPECT_EQ(&first->GetGameObject(), manager);
    EXPECT_EQ(&facade->GetManager<XSecondManager>()->GetGameObject(), manager);
}

// Managers are stored under the class name without its namespace. Asking for the other type finds
// the entry, sees that the type does not fit, and returns null both when registering and when
// reading.
TEST_F(XFacadeTest, AnEntryOfAnotherTypeUnderTheSameNameGivesNothing) {
    facade->RegisterManager<XSecondManager>();
    EXPECT_EQ(facade->RegisterManager<other::XSecondManager>(), nullptr);
    EXPECT_EQ(facade->GetManager<other::XSecondManager>(), nullptr);
    // Looking up by the base class counts managers of either type, so 1 shows that the refused
    // registration added no component.
    EXPECT_EQ(world.Find("GameManager")->GetComponents<XManager>().size(), 1u);
}

TEST_F(XFacadeTest, BaseStartUpTellsTheFacadeToBeImplemented) {
    // Overrides nothing, so the call reaches the base StartUp, which throws to say that a derived
    // facade has to supply it.
    struct Bare : XFacade {};
    Bare bare;
    try {
        bare.StartUp();
        FAIL() << "expected a throw";
    } catch (const XNotImplementedException& e) {
        EXPECT_STREQ(e.what(), "Facade need to be implement.");
    }
}

TEST_F(XFacadeTest, TheInstalledFacadeIsCurrent) {
    EXPECT_EQ(XFacade::Current(), facade.get());
    XFacade::SetCurrent(nullptr);
    EXPECT_EQ(XFacade::Current(), nullptr);
}

struct Counted {
    static inline int made = 0;
    // Numbers the objects in the order they are made, which lets the test recognise the first one
    // by id 1.
    int id = ++made;

private:
    // The constructor is private; this lets the template build the object while other code has to
    // go through it.
    friend class XSingleton<Counted>;
    Counted() = default;
};

// Instance makes a on first use and Create puts b in its place. SetInstance brings a back without
// building anything, and after Destroy the next Instance builds a new object, while the test's own
// pointer to a stays usable.
TEST(XSingletonTest, InstanceIsLazyCreateReplacesDestroyForgets) {
    auto a = XSingleton<Counted>::Instance();
    EXPECT_EQ(XSingleton<Counted>::Instance(), a);
    auto b = XSingleton<Counted>::Create();
    EXPECT_NE(b, a);
    EXPECT_EQ(XSingleton<Counted>::Instance(), b);
    XSingleton<Counted>::SetInstance(a);
    EXPECT_EQ(XSingleton<Counted>::Instance(), a);
    XSingleton<Counted>::Destroy();
    EXPECT_NE(XSingleton<Counted>::Instance(), a);
    EXPECT_EQ(a->id, 1) << "the old instance is untouched";
    // The instance is static, so it is dropped here and not left over for later tests in the same
    // process.
    XSingleton<Counted>::Destroy();
}

TEST(DictionaryExtensionTest, ForgivingOperations) {
    std::map<std::string, int> ints;
    std::map<std::string, std::shared_ptr<int>> refs;
    // A missing key gives the value type's default, 0 for an int and null for a shared pointer.
    EXPECT_EQ(DictionaryExtension::TryGet(ints, "absent"), 0);
    EXPECT_EQ(DictionaryExtension::TryGet(refs, "absent"), nullptr);
    DictionaryExtension::TryAdd(ints, "k", 1);
    DictionaryExtension::TryAdd(ints, "k", 2);
    EXPECT_EQ(ints.at("k"), 1) << "TryAdd keeps the old value";
    DictionaryExtension::AddOrReplace(ints, "k", 3);
    EXPECT_EQ(ints.at("k"), 3);
    // TryRemove returns the map, so calls can be nested: the inner one misses its key and passes
    // the map on, the outer one removes "k".
    DictionaryExtension::TryRemove(DictionaryExtension::TryRemove(ints, "absent"), "k");
    EXPECT_TRUE(ints.empty());
}

TEST(ObjectExtensionTest, AssertFillsPlaceholdersOnlyWhenFalse) {
    int self = 0;
    EXPECT_NO_THROW(ObjectExtension::Assert(self, true, "levelId : {0} no XMap", 3));
    try {
        ObjectExtension::Assert(self, false, "levelId : {0} no XMap", 3);
        FAIL() << "expected a throw";
    } catch (const XAssertException& e) {
        EXPECT_STREQ(e.what(), "levelId : 3 no XMap");
    }
}

// IsNull asks whether a reference was ever set, and IsValid whether its object still lives. After
// Destroy the two differ, so code that may meet destroyed objects has to ask IsValid.
TEST(ObjectExtensionTest, IsNullIsAPlainReferenceTest) {
    engine::World world;
    auto& go = world.CreateObject("x");
    engine::Ref<engine::GameObject> ref(&go);
    world.Destroy(go);
    EXPECT_FALSE(ObjectExtension::IsNull(ref)) << "a destroyed object is not an empty reference";
    EXPECT_FALSE(ref.IsValid());
    EXPECT_TRUE(ObjectExtension::IsNull(engine::Ref<engine::GameObject>()));
    EXPECT_TRUE(ObjectExtension::IsNull(static_cast<int*>(nullptr)));
    EXPECT_TRUE(ObjectExtension::IsNull(XValue()));
    // A value holding zero is still a value; only an XValue with nothing in it counts as null.
    EXPECT_FALSE(ObjectExtension::IsNull(XValue(0)));
}

}  // namespace
