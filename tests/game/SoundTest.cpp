/*
 * Drives an XSoundController in a world that is stepped by hand and checks which audio sources
 * play, then judges the generated clips on their own. The fixture makes one controller object; a
 * test hangs sources under it, starts the controller, which maps clip names to sources, and sends
 * PlayEffect, PlayMusic or StopMusic events. Order matters: a source has to exist and be active
 * before the map is built in the controller's second frame, and since a clip starts at most once a
 * frame, two starts that should both count need a step between them. The sound switch and the
 * button effect are tested as senders of these events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Console.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/log/XLog.h"
#include "game/panels/XSoundItem.h"
#include "game/sound/XButtonEffect.h"
#include "game/sound/XSoundController.h"

namespace {

using namespace gametest;

constexpr int kRate = 22050;

// A mono clip of constant samples, so a test can pick its length freely: 1 s gives 22050 samples,
// each 1000. A fractional sample count is cut, not rounded.
std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
    return std::make_shared<engine::AudioClip>(name, 1, kRate,
                                               std::vector<int16_t>(size_t(seconds * kRate), 1000));
}

class SoundTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        Corvel::XLog::OpenLog(
            Corvel::XLog::LogType::All);  // the default; another test may have closed it
        controllerObject = &world.CreateObject("SoundController");
    }

    // Puts the source on a new child of the controller object, or of parent when one is given. The
    // two names differ in role: events and GetAudioSource look a source up by its clip's name,
    // while objectName just labels the object. Call this before StartController if the source is
    // to be found.
    engine::AudioSource& AddSource(const std::string& objectName, const std::string& clip,
                                   float seconds = 1.0f, engine::GameObject* parent = nullptr) {
        auto& object =
            world.CreateObject(objectName, &(parent ? parent : controllerObject)->GetTransform());
        auto& source = object.AddComponent<engine::AudioSource>();
        source.SetClip(Clip(clip, seconds));
        return source;
    }
    // Two frames: the clip map is built at the second.
    XSoundController& StartController() {
        auto& controller = controllerObject->AddComponent<XSoundController>();
        Frames(2);
        return controller;
    }
    // Goes through the game's shared controller, as other senders do, and is handled before it
    // returns: the tests check the source straight after, with no frame between. The name is made
    // a std::string because handlers read it back with GetArgv<std::string>.
    static void Send(const char* event, const char* clip) {
        XGame::Controller().SendEvent(event, std::string(clip));
    }

    // Set afresh in SetUp; the object belongs to the world, not to this pointer.
    engine::GameObject* controllerObject = nullptr;
};

TEST_F(SoundTest, EffectsSentBeforeTheMapIsBuiltAreLost) {
    auto& tap = AddSource("Tap", "Tap");
    // Added by hand instead of through StartController, so that events can be sent before each of
    // the two frames the controller needs.
    auto& controller = controllerObject->AddComponent<XSoundController>();
    Send("PlayEffect", "Tap");
    world.Step(kFrameStep);
    Send("PlayEffect", "Tap");
    EXPECT_FALSE(tap.IsPlaying()) << "sent in the controller's first frame";
    world.Step(kFrameStep);
    EXPECT_EQ(controller.GetAudioSource("Tap").Get(), &tap);
    Send("PlayEffect", "Tap");
    EXPECT_TRUE(tap.IsPlaying());
}

TEST_F(SoundTest, TheMapHoldsTheFirstSourceOfEachNameInHierarchyOrder) {
    auto& later = AddSource("Later", "Tap");
    auto& group = world.CreateObject("Group", &controllerObject->GetTransform());
    // Makes creation order and hierarchy order disagree: First is created after Later and sits one
    // level deeper, yet comes before it once Group leads. A map filled in creation order, or level
    // by level, would pick Later.
    group.GetTransform().SetAsFirstSibling();
    auto& first = AddSource("First", "Tap", 1.0f, &group);
    auto& hidden = AddSource("Hidden", "Appear");
    hidden.GetGameObject().SetActive(false);
    auto& controller = StartController();
    auto& added = AddSource("Added", "Fail");

    EXPECT_EQ(controller.GetAudioSource("Tap").Get(), &first);
    EXPECT_FALSE(controller.GetAudioSource("Appear")) << "inactive objects are skipped";
    // Both Hidden and Added could play by now, so their silence below shows that the map is not
    // rebuilt or searched again when an event comes.
    hidden.GetGameObject().SetActive(true);
    for (const char* name : {"Tap", "Appear", "Fail"}) Send("PlayEffect", name);
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FALSE(later.IsPlaying());
    EXPECT_FALSE(hidden.IsPlaying()) << "activated after the map was built";
    EXPECT_FALSE(added.IsPlaying()) << "added after the map was built";
}

TEST_F(SoundTest, APlayingClipRestartsOnlyPastItsHalf) {
    struct Case {
        float step;
        int frames;
        bool restarts;
    };
    // The clip lasts 1 s, so its half is 0.5 s: 2 x 0.2 = 0.4 plays on, 2 x 0.25 = 0.5 is exactly
    // the half and still plays on, 3 x 0.2 = 0.6 restarts. The restarting case stays last: the
    // next case would begin in the same frame, where a second start is refused.
    const Case cases[] = {{0.2f, 2, false}, {0.25f, 2, false}, {0.2f, 3, true}};
    auto& success = AddSource("Success", "Success", 1.0f);
    StartController();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step * float(c.frames) << " s into a 1 s clip");
        success.Stop();
        Send("PlayEffect", "Success");
        for (int i = 0; i < c.frames; ++i) world.Step(c.step);
        float before = success.Time();
        ASSERT_NEAR(before, c.step * float(c.frames), 1e-4f);
        Send("PlayEffect", "Success");
        EXPECT_TRUE(success.IsPlaying());
        // No frame passes between the two readings, so the times can be compared exactly: a
        // restart gives 0, anything else leaves the clip where it was.
        EXPECT_EQ(success.Time(), c.restarts ? 0.0f : before);
    }
}

// Senders of one moment (the last piece landing and the level won) start the clip once,
// whatever it was doing before that frame.
TEST_F(SoundTest, AClipStartsAtMostOnceAFrame) {
    auto& success = AddSource("Success", "Success", 1.0f);
    StartController();
    int starts = 0;
    engine::ScopedTraceSink sink([&](const std::string& line) {
        // Counts the starts from the trace, since IsPlaying and Time cannot tell one start from
        // three in the same frame.
        starts += line.find("\"event\":\"sound\"") != std::string::npos &&
                  line.find("\"clip\":\"Success\"") != std::string::npos;
    });
    const struct {
        const char* name;
        float playedFor;  // seconds the clip has played before the frame; < 0: stopped
        int starts;
    } cases[] = {{"stopped", -1.0f, 1}, {"in its first half", 0.2f, 0}, {"past its half", 0.6f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.Step(kFrameStep);  // a frame of its own for each case
        success.Stop();
        if (c.playedFor >= 0.0f) {
            Send("PlayEffect", "Success");
            world.Step(c.playedFor);
            ASSERT_NEAR(success.Time(), c.playedFor, 1e-4f);
        }
        // Moves the burst into a frame in which the clip has not yet been started; otherwise the
        // set-up's own start could be what holds the burst back. The clip is one frame further on
        // by then, still on the same side of its half.
        world.Step(kFrameStep);
        // The set-up above may have started the clip and been counted.
        starts = 0;
        // Stopped: the first event starts the clip and the other two find it just begun. At about
        // 0.2 s none starts it. Past 0.6 s the first restarts it from 0 and the other two do
        // nothing.
        for (int i = 0; i < 3; ++i) Send("PlayEffect", "Success");
        EXPECT_EQ(starts, c.starts);
        EXPECT_TRUE(success.IsPlaying());
    }
}

TEST_F(SoundTest, MusicEventsPlayAndStopByName) {
    auto& music = AddSource("Music", "Theme", 10.0f);
    StartController();
    Send("StopMusic", "Theme");
    EXPECT_FALSE(music.IsPlaying()) << "stopping a stopped clip changes nothing";
    EXPECT_EQ(music.Time(), 0.0f);
    Send("PlayMusic", "Theme");
    Frames(3);
    EXPECT_TRUE(music.IsPlaying());
    Send("PlayMusic", "Theme");
    EXPECT_GT(music.Time(), 0.0f) << "asked again, the music plays on";
    // An effect would restart at this point, so this is where the rules for music and effects
    // part.
    Frames(400);  // past half of the clip: music is still not started again
    const float playedFor = music.Time();
    Send("PlayMusic", "Theme");
    EXPECT_EQ(music.Time(), playedFor);
    Send("StopMusic", "Theme");
    EXPECT_FALSE(music.IsPlaying());
}

// Writes down the music events as "event:clip" in the order they arrive, so a test can check what
// was sent as well as what the source did.
struct MusicEvents {
    std::vector<std::string> names;
    void OnPlay(const Corvel::XEventParams& p) {
        names.push_back("PlayMusic:" + p.GetArgv<std::string>(0));
    }
    void OnStop(const Corvel::XEventParams& p) {
        names.push_back("StopMusic:" + p.GetArgv<std::string>(0));
    }
};

// The sound switch takes the music with it, both ways.
TEST_F(SoundTest, MusicFollowsTheSoundSwitch) {
    auto& music = AddSource("Music", "Music", 8.0f);
    StartController();
    auto& object = world.CreateObject("Sound");
    object.AddComponent<engine::Image>();
    auto& item = object.AddComponent<XSoundItem>();
    world.Step(kFrameStep);
    MusicEvents heard;
    XGame::Controller().RegisterEvent("PlayMusic",
                                      Corvel::XEventHandler(&heard, &MusicEvents::OnPlay));
    XGame::Controller().RegisterEvent("StopMusic",
                                      Corvel::XEventHandler(&heard, &MusicEvents::OnStop));
    struct Case {
        bool soundBefore;
        bool musicBefore;
        bool musicAfter;
        const char* sent;
    };
    // The first case traced: sound on and music playing, OnSelect turns the sound off, sends
    // StopMusic for the clip "Music", and the source falls silent. The last case shows that the
    // event goes out even when there is nothing to stop.
    const Case cases[] = {
        {true, true, false, "StopMusic"},
        {false, false, true, "PlayMusic"},
        {true, false, false, "StopMusic"},  // already silent: stays so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sound " << c.soundBefore << ", music " << c.musicBefore);
        Model().SetIsOpenSound(c.soundBefore);
        Frames(1);  // a clip starts at most once a frame
        if (c.musicBefore)
            Send("PlayMusic", "Music");
        else
            Send("StopMusic", "Music");
        ASSERT_EQ(music.IsPlaying(), c.musicBefore);
        // Drops the event the set-up has just sent, which these handlers heard too; the list
        // compared below must hold the one from OnSelect alone.
        heard.names.clear();
        item.OnSelect();
        EXPECT_EQ(Model().IsOpenSound(), !c.soundBefore);
        EXPECT_EQ(music.IsPlaying(), c.musicAfter);
        EXPECT_EQ(heard.names, std::vector<std::string>{std::string(c.sent) + ":Music"});
    }
}

TEST_F(SoundTest, UnknownNamesAndSourcesWithoutAClipAreHandled) {
    auto& tap = AddSource("Tap", "Tap");
    auto& empty = world.CreateObject("Empty", &controllerObject->GetTransform())
                      .AddComponent<engine::AudioSource>();
    // Puts the source without a clip ahead of Tap, so building the map meets it first and has to
    // carry on past it.
    empty.GetGameObject().GetTransform().SetAsFirstSibling();
    std::vector<std::string> lines;
    // Has to be in place before the controller starts, because the warning comes while the map is
    // built.
    engine::ScopedConsoleSink sink([&](engine::LogLevel, const std::string& message,
                                       const engine::Object*) { lines.push_back(message); });
    StartController();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Empty\" has no clip"), std::string::npos) << lines[0];
    lines.clear();
    Send("PlayEffect", "Nothing");
    Send("StopMusic", "Nothing");
    EXPECT_TRUE(lines.empty()) << "an unknown name is ignored silently";
    Send("PlayEffect", "Tap");
    EXPECT_TRUE(tap.IsPlaying()) << "the sources after one without a clip still play";
}

TEST_F(SoundTest, AButtonClickSendsItsEffectOnlyWithSoundOn) {
    struct Case {
        bool sound;
        const char* name;
        std::vector<std::string> sent;
    };
    // With no name set the effect is "Common". With sound off no event is sent, but the click is
    // still logged, so one console line is expected in each case.
    const Case cases[] = {
        {true, nullptr, {"PlayEffect:Common"}},
        {true, "Open", {"PlayEffect:Open"}},
        {false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sound " << c.sound << ", " << (c.name ? c.name : "default"));
        Model().SetIsOpenSound(c.sound);
        auto& object = world.CreateObject("Button");
        auto& button = object.AddComponent<engine::Button>();
        auto& effect = object.AddComponent<XButtonEffect>();
        if (c.name) effect.m_effectName = c.name;
        world.Step(kFrameStep);
        std::vector<std::string> lines;
        // Opened after the step, so that what is logged while the button starts up is not counted
        // with the click.
        engine::ScopedConsoleSink sink([&](engine::LogLevel, const std::string& message,
                                           const engine::Object*) { lines.push_back(message); });
        button.Click();
        EXPECT_EQ(bus.Take(), c.sent);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("on click"), std::string::npos) << lines[0];
        engine::Destroy(object);
    }
}

// The clips the build synthesises, read back through the resource loader.
TEST(GeneratedSoundTest, TheClipsExistAreAudibleAndUnclipped) {
    engine::World world;
    for (const char* name : {"Common", "Tap", "Appear", "Success", "Fail"}) {
        SCOPED_TRACE(name);
        auto clip = engine::Resources::Load<engine::AudioClip>(std::string("Sound/") + name);
        ASSERT_TRUE(clip) << "build the tapfall-sounds target";
        EXPECT_EQ(clip->Name(), name);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_TRUE(clip->Frequency() == 22050 || clip->Frequency() == 44100);
        EXPECT_GE(clip->Length(), 0.1f);
        EXPECT_LE(clip->Length(), 0.6f);
        const auto& s = clip->Samples();
        int peak = 0;
        double energy = 0.0;
        for (int16_t v : s) {
            peak = std::max(peak, std::abs(int(v)));
            energy += double(v) * double(v);
        }
        // In whole numbers the peak must lie above 8191 and below 31128, out of a full scale of
        // 32767.
        EXPECT_GT(peak, 32767 / 4) << "clearly audible";
        EXPECT_LT(peak, 32767 * 95 / 100) << "headroom: never at full scale";
        // The root mean square must exceed about 983. A single sample near the peak limit in an
        // otherwise silent 0.1 s clip at 22050 Hz, 2205 samples, gives about 660 and fails.
        EXPECT_GT(std::sqrt(energy / double(s.size())), 32767.0 * 0.03) << "not a lone spike";
        EXPECT_LT(std::abs(int(s.front())), 200) << "starts from silence";
        EXPECT_LT(std::abs(int(s.back())), 200) << "ends in silence";
    }
    // The loop: long enough not to tire, small enough for the page, and seamless: its last
    // sample leads into its first as any two neighbours do.
    auto music = engine::Resources::Load<engine::AudioClip>("Sound/Music");
    ASSERT_TRUE(music) << "build the tapfall-sounds target";
    EXPECT_GE(music->Length(), 6.0f);
    // With the length above, this also bounds the rate: 100000 samples over 6 s is about 16666 a
    // second, so the loop cannot use the rates asked of the effects.
    EXPECT_LE(music->Samples().size(), 100000u);
    // The largest jump between neighbouring samples is the measure for the seam: a wider jump from
    // the last sample to the first would stand out from the rest of the loop.
    int largestStep = 0;
    const auto& m = music->Samples();
    for (size_t i = 1; i < m.size(); ++i)
        largestStep = std::max(largestStep, std::abs(int(m[i]) - int(m[i - 1])));
    EXPECT_LE(std::abs(int(m.front()) - int(m.back())), largestStep);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(TAPFALL_TEST_FIXTURES) /
                                         "../../content/resources/Sound"))
        << "generated content stays in the build tree";
}

}  // namespace
