// Keyed clips of scale and alpha over frame time.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

// A star: it grows and shrinks back while its glow fades in and out.
AnimationClip FlashClip() {
    AnimationClip clip;
    clip.name = "Flash";
    clip.length = 1.0f;
    // A scale key is the time followed by x, y and z; the last braces leave this track without
    // alpha keys.
    clip.tracks.push_back({"", {{0, 1, 1, 1}, {0.5f, 2, 2, 2}, {1, 1, 1, 1}}, {}});
    // An alpha key is a time and a value. The peak is at 0.25 s while the scale peaks at 0.5 s, so
    // sampling one track with the other's times would be noticed.
    clip.tracks.push_back({"Glow", {}, {{0, 0}, {0.25f, 1}, {1, 0}}});
    return clip;
}

class UIAnimationTest : public ::testing::Test {
protected:
    // The members below are initialized in their declared order before this body runs, so world
    // and star are ready to use here.
    UIAnimationTest() {
        world.CreateObject("Canvas").AddComponent<Canvas>();
        // Glow hangs below the star because track paths are resolved from the object that carries
        // the Animation.
        glow = &world.CreateObject("Glow", &star.GetTransform()).AddComponent<Image>();
        animation = &star.AddComponent<Animation>();
        animation->AddClip(FlashClip());
    }
    // One axis is enough, as the clips here scale x, y and z alike.
    float Scale() const { return star.GetTransform().LocalScale().x; }

    World world;
    GameObject& star = world.CreateObject("Star");
    Image* glow = nullptr;
    Animation* animation = nullptr;
};

TEST_F(UIAnimationTest, PlayOnceFollowsTheKeysThenStopsOnTheLastValues) {
    ASSERT_TRUE(animation->Play());
    EXPECT_TRUE(animation->IsPlaying());
    EXPECT_TRUE(animation->IsPlaying("Flash"));
    EXPECT_FLOAT_EQ(Scale(), 1.0f);  // sampled at once
    EXPECT_FLOAT_EQ(glow->Alpha(), 0.0f);
    // Values are linear between keys. At 0.125 s the scale is 1 + 0.125 / 0.5 = 1.25 and alpha is
    // 0.125 / 0.25 = 0.5. At 0.875 s alpha has fallen to (1 - 0.875) / 0.75 = 1/6.
    const struct {
        float time, scale, alpha;
    } expected[] = {{0.125f, 1.25f, 0.5f},
                    {0.25f, 1.5f, 1.0f},
                    {0.5f, 2.0f, 2.0f / 3.0f},
                    {0.75f, 1.5f, 1.0f / 3.0f},
                    {0.875f, 1.25f, 1.0f / 6.0f}};
    float t = 0.0f;
    for (const auto& e : expected) {
        // The table holds absolute times, so each step is the difference from the previous row.
        world.Step(e.time - t);
        t = e.time;
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(animation->PlaybackTime(), t);
        EXPECT_NEAR(Scale(), e.scale, 1e-5f);
        EXPECT_NEAR(glow->Alpha(), e.alpha, 1e-5f);
        EXPECT_TRUE(animation->IsPlaying());
    }
    world.Step(0.5f);  // past the end
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FLOAT_EQ(glow->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(glow->Color().r, 1.0f);  // alpha alone changes
}

TEST_F(UIAnimationTest, FrameStepsThatAddUpToTheLengthEndTheClip) {
    animation->Play("Flash");
    // Nine steps reach about 0.9 s. Float tenths need not add up to exactly 1, yet the tenth step
    // has to end the clip.
    for (int i = 0; i < 9; ++i) world.Step(0.1f);
    EXPECT_TRUE(animation->IsPlaying());
    world.Step(0.1f);
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(UIAnimationTest, LoopingWrapsStopHoldsAndCanvasGroupTakesTheAlpha) {
    // A renamed copy, so that the component holds both clips and IsPlaying can tell them apart by
    // name.
    AnimationClip loop = FlashClip();
    loop.name = "Pulse";
    loop.loop = true;
    animation->AddClip(loop);
    CanvasGroup& group = glow->GetGameObject().AddComponent<CanvasGroup>();
    animation->Play("Pulse");
    world.Step(0.75f);
    world.Step(0.5f);  // 1.25 s: a quarter into the second round
    EXPECT_TRUE(animation->IsPlaying("Pulse"));
    EXPECT_FALSE(animation->IsPlaying("Flash"));
    // 1.25 s less the length of 1 s leaves 0.25 s, where the scale is 1 + 0.25 / 0.5 = 1.5 and
    // alpha is at its peak of 1.
    EXPECT_NEAR(animation->PlaybackTime(), 0.25f, 1e-5f);
    EXPECT_NEAR(Scale(), 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(group.Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(glow->Alpha(), 1.0f);  // the group took it, the image kept its own

    animation->Stop();
    star.GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});  // as a star's reset does
    // A clip still running would overwrite the 0.3 in this step, so the value shows that Stop
    // ended the sampling.
    world.Step(0.25f);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FLOAT_EQ(Scale(), 0.3f);
}

TEST_F(UIAnimationTest, StepOfTheFrameThatStartedPlayDoesNotCount) {
    struct Starter : Component {
        Animation* animation = nullptr;
        int frames = 0;
        void Update() override {
            // Waits for the second frame so that Play happens in the middle of a step, after an
            // ordinary frame has passed.
            if (++frames == 2) animation->Play();
        }
    };
    star.AddComponent<Starter>().animation = animation;
    world.Step(0.25f);
    world.Step(0.25f);  // Play during this frame's Update
    EXPECT_FLOAT_EQ(animation->PlaybackTime(), 0.0f);
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(animation->PlaybackTime(), 0.25f);

    // Deactivation stops it where it is.
    star.SetActive(false);
    // Switching the object back on does not resume the clip.
    star.SetActive(true);
    world.Step(0.25f);
    EXPECT_FALSE(animation->IsPlaying());
    // 1.5 is the scale at 0.25 s, where the clip was stopped. Had it gone on for the last step,
    // the scale would be 2.
    EXPECT_NEAR(Scale(), 1.5f, 1e-5f);
}

TEST_F(UIAnimationTest, UnknownClipsAndTargetsAreReportedNotFatal) {
    std::vector<std::string> errors;
    // The level is ignored, so the counts below cover every message, not only errors.
    ScopedConsoleSink sink(
        [&](LogLevel, const std::string& m, const Object*) { errors.push_back(m); });
    EXPECT_FALSE(animation->Play("Twinkle"));
    EXPECT_FALSE(animation->IsPlaying());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no clip \"Twinkle\" (it has \"Flash\")"), std::string::npos)
        << errors[0];

    AnimationClip lost = FlashClip();
    lost.name = "Lost";
    // tracks[1] is the alpha track; the scale track keeps its valid target.
    lost.tracks[1].path = "Glow/Missing";
    animation->AddClip(lost);
    // A track without a target is reported when Play is called, before any Step, and does not make
    // Play fail.
    EXPECT_TRUE(animation->Play("Lost"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("\"Glow/Missing\", which is not below it"), std::string::npos)
        << errors[1];
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);  // the other track still plays

    // Without any clip there is nothing to play by default, which adds the third message.
    auto& bare = world.CreateObject("Bare").AddComponent<Animation>();
    EXPECT_FALSE(bare.Play());
    EXPECT_EQ(errors.size(), 3u);
}

// Turns a reading failure into an exception the test can catch and compare. References resolve to
// null and the path calls do nothing, as the clip data here needs neither.
class ThrowingReader : public FieldReader {
public:
    Object* ResolveReference(const Json&) override { return nullptr; }
    [[noreturn]] void Fail(const std::string& what) override { throw std::runtime_error(what); }
    void PushPath(const std::string&) override {}
    void PopPath() override {}
};

TEST_F(UIAnimationTest, ClipsReadFromSceneData) {
    ThrowingReader reader;
    // Uses the reflected field's own read function, so clip data can be tested without loading a
    // whole scene.
    const FieldInfo* clips = TypeRegistry::Instance().Find("Animation")->FindField("m_clips");
    ASSERT_NE(clips, nullptr);
    clips->read(
        *animation,
        Json::parse(
            R"([{"name": "Fade", "tracks": [{"path": "Glow", "alpha": [[0, 1], [2, 0]]}]}])"),
        reader);
    // The fixture had already added "Flash"; a count of 1 shows that reading replaces the list and
    // does not append to it.
    ASSERT_EQ(animation->Clips().size(), 1u);
    EXPECT_FLOAT_EQ(animation->Clips()[0].Duration(), 2.0f);  // no length: the last key's time
    animation->Play("Fade");
    world.Step(0.5f);
    // Alpha falls from 1 to 0 over 2 s, so after 0.5 s it is 1 - 0.5 / 2 = 0.75.
    EXPECT_FLOAT_EQ(glow->Alpha(), 0.75f);

    // Each row breaks one rule: a missing name, an unknown key, a key at 0.25 s after one at 0.5
    // s, and an alpha key with three numbers where a time and a value belong.
    const struct {
        const char* json;
        const char* message;
    } bad[] = {
        {R"([{"tracks": []}])", "needs a \"name\""},
        {R"([{"name": "A", "speed": 2}])", "has no \"speed\""},
        {R"([{"name": "A", "tracks": [{"scale": [[0.5, 1, 1, 1], [0.25, 2, 2, 2]]}]}])",
         "keys must be in time order"},
        {R"([{"name": "A", "tracks": [{"alpha": [[0, 1, 2]]}]}])",
         "expected an array of 2 numbers"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.json);
        try {
            clips->read(*animation, Json::parse(b.json), reader);
            // Reached only if read returns normally, which means the bad data was accepted.
            ADD_FAILURE() << "read without an error";
        } catch (const std::runtime_error& e) {
            // Looks for a fragment, so the full message may carry further text around it.
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
