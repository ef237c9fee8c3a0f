/*
 * Checks XBundle, which stores values of four kinds under string keys, and XContext, which pairs a
 * name with an optional bundle. A missing key reads as a default, while a key of another kind
 * throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/core/XBundle.h"
#include "framework/core/XContext.h"
#include "framework/core/XException.h"

using namespace Corvel;

namespace {

TEST(XBundleTest, AbsentKeysReadAsDefaults) {
    auto b = XBundle::Create();
    EXPECT_EQ(b->GetInt("LeftCount"), 0);
    EXPECT_FALSE(b->GetBool("LeftCount"));
    EXPECT_EQ(b->GetString("LeftCount"), "");
    // For a nested bundle the default is a null pointer, so callers must check it before use.
    EXPECT_EQ(b->GetBundle("LeftCount"), nullptr);
}

TEST(XBundleTest, AKeyHoldsTheKindLastSetAndOtherKindsThrow) {
    auto nested = XBundle::Create();
    using Set = std::function<void(XBundle&)>;
    struct Case {
        const char* kind;
        Set set;
        // int, bool, string, bundle: whether each getter may read it
        bool readable[4];
    };
    // Four kinds against four getters give 16 reads: the 4 on the diagonal succeed and the other
    // 12 throw.
    const Case cases[] = {
        {"int", [](XBundle& b) { b.SetInt("k", 2); }, {true, false, false, false}},
        {"bool", [](XBundle& b) { b.SetBool("k", true); }, {false, true, false, false}},
        {"string", [](XBundle& b) { b.SetString("k", "s"); }, {false, false, true, false}},
        {"bundle", [&](XBundle& b) { b.SetBundle("k", nested); }, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto b = XBundle::Create();
        // Starting from an int shows that setting another kind replaces the value and its kind;
        // otherwise GetInt would still return 99.
        b->SetInt("k", 99);  // replaced by the set below
        c.set(*b);
        // The order must match the columns of readable, since both are indexed by i.
        const std::function<void()> reads[4] = {
            [&] { EXPECT_EQ(b->GetInt("k"), 2); },
            [&] { EXPECT_TRUE(b->GetBool("k")); },
            [&] { EXPECT_EQ(b->GetString("k"), "s"); },
            [&] { EXPECT_EQ(b->GetBundle("k"), nested) << "the very same bundle"; },
        };
        for (int i = 0; i < 4; ++i) {
            if (c.readable[i])
                reads[i]();
            else
                EXPECT_THROW(reads[i](), XInvalidCastException) << "getter " << i;
        }
    }
}

TEST(XBundleTest, LeftCountExample) {
    auto b = XBundle::Create();
    b->SetInt("LeftCount", 2);
    EXPECT_EQ(b->GetInt("LeftCount"), 2);
    b->SetBool("LeftCount", true);
    EXPECT_THROW(b->GetInt("LeftCount"), XInvalidCastException);
    // The rejected read as int leaves the stored bool in place.
    EXPECT_TRUE(b->GetBool("LeftCount"));
    EXPECT_EQ(b->GetInt("leftcount"), 0) << "keys are case-sensitive";
}

TEST(XContextTest, NameBundleAndTextForm) {
    auto bundle = XBundle::Create();
    auto a = XContext::Create("GamePanel");
    auto b = XContext::Create("GamePanel", bundle);
    // Compares pointers: each Create makes a separate context, even for the same name.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), b->Name());
    EXPECT_EQ(a->Bundle(), nullptr);
    EXPECT_EQ(b->Bundle(), bundle);
    EXPECT_EQ(a->ToString(), "Context GamePanel");
    // The context refers to this same bundle, so a value set here is visible through it.
    bundle->SetInt("LeftCount", 4);
    EXPECT_EQ(b->Bundle()->GetInt("LeftCount"), 4) << "a bundle changed after the context was made";
}

}  // namespace
