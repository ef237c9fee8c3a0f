#include "game/sound/XSoundController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "framework/core/DictionaryExtension.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XSoundController);

namespace {
// A clip started (not one asked for again while still in its first half).
const engine::TraceEvent kSound("sound");
}  // namespace

void XSoundController::Start() {
    StartRoutine(CrontabStart());
}

// The sources are gathered a frame late, once every object of the scene has woken.
engine::Routine XSoundController::CrontabStart() {
    co_await engine::NextFrame{};
    StartNext();
}

void XSoundController::StartNext() {
    m_audioMap.clear();
    for (engine::AudioSource* source :
         GetGameObject().GetComponentsInChildren<engine::AudioSource>()) {
        if (!source->Clip()) {
            // Skipping it keeps every other clip playable.
            Corvel::XLog::Error(
                this, "{0}",
                "XSoundController on \"" + GetGameObject().Name() + "\": the audio source on \"" +
                    source->GetGameObject().Name() +
                    "\" has no clip, so nothing can ask for it by name; give it a clip or "
                    "remove it");
            continue;
        }
        // The key is the clip's name, not the object's, so renaming a clip changes what senders
        // must ask for.
        Corvel::DictionaryExtension::TryAdd(m_audioMap, source->Clip()->Name(),
                                            engine::Ref<engine::AudioSource>(source));
    }
    auto& controller = XGame::Controller();
    m_events.Register(controller, "PlayMusic",
                      Corvel::XEventHandler(this, &XSoundController::OnPlayMusic));
    m_events.Register(controller, "StopMusic",
                      Corvel::XEventHandler(this, &XSoundController::OnStopMusic));
    m_events.Register(controller, "PlayEffect",
                      Corvel::XEventHandler(this, &XSoundController::OnPlayEffect));
}

engine::Ref<engine::AudioSource> XSoundController::GetAudioSource(
    const std::string& audioName) const {
    return Corvel::DictionaryExtension::TryGet(m_audioMap, audioName);
}

// Music asked for while it plays goes on where it is: a loop started again would stumble.
void XSoundController::OnPlayMusic(const Corvel::XEventParams& args) {
    engine::Ref<engine::AudioSource> source = GetAudioSource(args.GetArgv<std::string>(0));
    if (source && source->IsPlaying()) return;
    OnPlay(args);
}

void XSoundController::OnStopMusic(const Corvel::XEventParams& args) {
    // Nothing marks a source as music: this stops whichever one holds the named clip, an effect
    // included.
    OnStop(args);
}

void XSoundController::OnPlayEffect(const Corvel::XEventParams& args) {
    OnPlay(args);
}

void XSoundController::OnPlay(const Corvel::XEventParams& args) {
    const std::string name = args.GetArgv<std::string>(0);
    engine::Ref<engine::AudioSource> source = GetAudioSource(name);
    if (!source) return;
    // Two senders of one moment (the last piece landing, the level won) make one sound, not
    // the same clip twice over itself, however the clip's position reads.
    const uint64_t frame = GetWorld().GetTime().FrameCount();
    if (auto it = m_startedInFrame.find(name); it != m_startedInFrame.end() && it->second == frame)
        return;
    if (source->IsPlaying()) {
        // Effects that follow each other quickly do not restart a clip still in its first half.
        if (!(source->Time() / source->Clip()->Length() > 0.5f)) return;
        source->Stop();
    }
    m_startedInFrame[name] = frame;
    kSound.Emit({{"clip", name}});
    source->Play();
}

void XSoundController::OnStop(const Corvel::XEventParams& args) {
    if (engine::Ref<engine::AudioSource> source = GetAudioSource(args.GetArgv<std::string>(0)))
        source->Stop();
}

void XSoundController::OnDestroy() {
    // The handlers are bound to this object, so they must leave the controller before it goes.
    m_events.RemoveAll();
}
