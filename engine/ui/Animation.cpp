/*
 * Plays keyed scale and alpha clips on a component's own transform and those below it. Play finds
 * a clip by name, reports tracks that cannot work and samples time 0; Advance then moves m_time on
 * and passes it to Sample, which writes the interpolated values to the targets. The current clip
 * is kept as a name and track paths as text, and both are looked up again on each step, so no
 * pointer outlives a change to the clips or the hierarchy. The JSON readers check member names and
 * the key order that interpolation depends on.
 */
#include "engine/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/internal/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animation);

// Only the authored data is registered; the playback state (m_current, m_time, m_playing) is left
// out.
void Animation::Reflect(TypeBuilder<Animation>& type) {
    type.Field("m_clips", &Animation::m_clips)
        .Field("m_playAutomatically", &Animation::m_playAutomatically);
}

namespace {

// Frame steps add up with rounding error; a clip this close to its end has ended.
constexpr float kEndEpsilon = 1e-4f;

// Takes the last key as the latest, which holds only for keys in time order. An empty list gives
// 0, so it adds nothing to a clip's duration.
template <class K>
float LastTime(const std::vector<K>& keys) {
    return keys.empty() ? 0.0f : keys.back()[0];
}

// Key layout: [0] is the time, the rest the value.
template <class K>
K Interpolate(const std::vector<K>& keys, float t) {
    // Finds the first key strictly later than t, so a key exactly at t becomes the left one. With
    // keys at 0, 1, 1 and 2 s, t = 1 starts from the second of the pair.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const K& k) { return time < k[0]; });
    // The list must not be empty, or there is no front or back key to return; Sample checks this
    // before calling.
    if (next == keys.begin()) return keys.front();
    if (next == keys.end()) return keys.back();
    const K& a = *(next - 1);
    const K& b = *next;
    const float span = b[0] - a[0];
    // Alpha keys (0, 0) and (2, 1) at t = 0.5 give a fraction of 0.25 and the result (0.5, 0.25).
    // The time is blended along with the value, so callers skip element 0. Ordered keys make the
    // span positive here; the guard covers others, since AddClip does not check the order.
    return span > 0.0f ? a + (b - a) * ((t - a[0]) / span) : b;
}

// Equal times pass, which allows a jump: alpha keys (1, 0) and (1, 1) switch from 0 to 1 at one
// second.
template <class K>
void CheckTimeOrder(const std::vector<K>& keys, const char* what, FieldReader& reader) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i][0] < keys[i - 1][0])
            reader.Fail(std::string(what) + " key " + std::to_string(i) + " at " +
                        std::to_string(keys[i][0]) + " s comes before the key above it at " +
                        std::to_string(keys[i - 1][0]) + " s; keys must be in time order");
}

// A missing member leaves out untouched, so the default set by the caller stands. The path is
// pushed only around the read and must be popped again, or later members would be reported under
// this one.
template <class T>
void ReadMember(const Json& object, const char* key, T& out, FieldReader& reader) {
    if (!object.contains(key)) return;
    reader.PushPath(key);
    ReadField(object[key], out, reader);
    reader.PopPath();
}

// Rejects unknown members, so a misspelt name is reported instead of silently leaving a default in
// place.
void CheckKeys(const Json& value, std::initializer_list<const char*> allowed, const char* what,
               FieldReader& reader) {
    if (!value.is_object()) reader.Fail(std::string("an animation ") + what + " is a JSON object");
    for (auto& item : value.items()) {
        const std::string& key = item.key();
        if (std::find_if(allowed.begin(), allowed.end(),
                         [&key](const char* k) { return key == k; }) == allowed.end()) {
            std::string names;
            for (const char* k : allowed)
                names += std::string(names.empty() ? "" : ", ") + "\"" + k + "\"";
            reader.Fail(std::string("an animation ") + what + " has no \"" + key + "\"; it takes " +
                        names);
        }
    }
}

}  // namespace

// A positive length wins even when keys lie beyond it. Otherwise the latest key of any track
// decides: scale keys ending at 0.4 s and alpha keys ending at 0.6 s give 0.6.
float AnimationClip::Duration() const {
    if (length > 0.0f) return length;
    float d = 0.0f;
    for (const AnimationTrack& t : tracks)
        d = std::max({d, LastTime(t.scaleKeys), LastTime(t.alphaKeys)});
    return d;
}

void ReadField(const Json& value, AnimationTrack& out, FieldReader& reader) {
    CheckKeys(value, {"path", "scale", "alpha"}, "track", reader);
    // Reset first, so members missing from the JSON hold defaults rather than what the track held
    // before.
    out = AnimationTrack{};
    ReadMember(value, "path", out.path, reader);
    ReadMember(value, "scale", out.scaleKeys, reader);
    ReadMember(value, "alpha", out.alphaKeys, reader);
    CheckTimeOrder(out.scaleKeys, "scale", reader);
    CheckTimeOrder(out.alphaKeys, "alpha", reader);
}

void WriteField(Json& out, const AnimationTrack& value, FieldWriter& writer) {
    out = Json::object();
    out["path"] = value.path;
    WriteField(out["scale"], value.scaleKeys, writer);
    WriteField(out["alpha"], value.alphaKeys, writer);
}

void ReadField(const Json& value, AnimationClip& out, FieldReader& reader) {
    CheckKeys(value, {"name", "length", "loop", "tracks"}, "clip", reader);
    // The name is required because Play and Advance find clips by it.
    if (!value.contains("name")) reader.Fail("an animation clip needs a \"name\"");
    out = AnimationClip{};
    ReadMember(value, "name", out.name, reader);
    ReadMember(value, "length", out.length, reader);
    ReadMember(value, "loop", out.loop, reader);
    ReadMember(value, "tracks", out.tracks, reader);
}

void WriteField(Json& out, const AnimationClip& value, FieldWriter& writer) {
    out = Json::object();
    out["name"] = value.name;
    out["length"] = value.length;
    out["loop"] = value.loop;
    WriteField(out["tracks"], value.tracks, writer);
}

// When names repeat, the first clip wins and later ones cannot be reached by name. The pointer
// leads into m_clips, so adding a clip may invalidate it.
const AnimationClip* Animation::FindClip(std::string_view name) const {
    for (const AnimationClip& c : m_clips)
        if (c.name == name) return &c;
    return nullptr;
}

namespace {
// Goes down one path segment per turn: "Glow/Ring" looks up "Glow", then "Ring". An empty path
// returns the start itself, and a segment that is not found ends the walk with null.
Transform* FindPath(Transform& from, std::string_view path) {
    Transform* t = &from;
    while (t && !path.empty()) {
        const size_t slash = path.find('/');
        t = t->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return t;
}
}  // namespace

bool Animation::Play() {
    if (m_clips.empty()) {
        Console::Error("the animation on \"" + GetGameObject().Name() +
                           "\" has no clip to play; give it one in m_clips",
                       this);
        return false;
    }
    return Play(m_clips.front().name);
}

bool Animation::Play(std::string_view clipName) {
    const AnimationClip* clip = FindClip(clipName);
    if (!clip) {
        std::string names;
        for (const AnimationClip& c : m_clips)
            names += (names.empty() ? "\"" : ", \"") + c.name + "\"";
        Console::Error("the animation on \"" + GetGameObject().Name() + "\" has no clip \"" +
                           std::string(clipName) + "\" (it has " +
                           (names.empty() ? std::string("none") : names) + ")",
                       this);
        return false;
    }
    // Track problems are reported here, once per Play, and do not stop playback; Sample passes
    // over the same tracks without a message on every step.
    for (const AnimationTrack& track : clip->tracks) {
        Transform* target = FindPath(GetTransform(), track.path);
        if (!target) {
            Console::Error("the clip \"" + clip->name + "\" on \"" + GetGameObject().Name() +
                               "\" animates \"" + track.path +
                               "\", which is not below it; that track does nothing",
                           this);
        } else if (!track.alphaKeys.empty() && !target->GetComponent<CanvasGroup>() &&
                   !target->GetComponent<Graphic>()) {
            Console::Error("the clip \"" + clip->name + "\" on \"" + GetGameObject().Name() +
                               "\" animates the alpha of \"" + target->GetGameObject().Name() +
                               "\", which has no CanvasGroup or graphic",
                           this);
        }
    }
    m_current = clip->name;
    m_time = 0.0f;
    m_playing = true;
    // Advance skips the frame recorded here; otherwise the clip would be moved on by time that
    // passed before it began.
    m_playFrame = GetWorld().GetTime().FrameCount();
    Sample(*clip, 0.0f);
    // A one-shot clip with no duration is finished after this sample. A looping one stays playing,
    // held at time 0.
    if (!clip->loop && clip->Duration() <= 0.0f) m_playing = false;
    return true;
}

// m_time and m_current are kept, so PlaybackTime still tells where the clip stopped, but Play
// begins again at 0.
void Animation::Stop() {
    m_playing = false;
}

void Animation::Advance(float deltaTime) {
    if (!m_playing || GetWorld().GetTime().FrameCount() == m_playFrame) return;
    const AnimationClip* clip = FindClip(m_current);
    if (!clip) {
        m_playing = false;
        return;
    }
    const float duration = clip->Duration();
    m_time += deltaTime;
    if (clip->loop) {
        // The remainder carries the overshoot into the next round: with a duration of 1, a time of
        // 1.05 becomes 0.05. The test is needed because fmod by zero gives NaN.
        m_time = duration > 0.0f ? std::fmod(m_time, duration) : 0.0f;
    } else if (m_time >= duration - kEndEpsilon) {
        // Set to the exact end so the last sample neither falls short nor runs past it: with a
        // duration of 0.5, a time of 0.49995 already ends the clip and is sampled at 0.5.
        m_time = duration;
        m_playing = false;
    }
    Sample(*clip, m_time);
}

void Animation::Sample(const AnimationClip& clip, float time) {
    for (const AnimationTrack& track : clip.tracks) {
        Transform* target = FindPath(GetTransform(), track.path);
        if (!target) continue;
        if (!track.scaleKeys.empty()) {
            // Element 0 is the blended time; the scale is in elements 1 to 3.
            const glm::vec4 key = Interpolate(track.scaleKeys, time);
            target->SetLocalScale({key[1], key[2], key[3]});
        }
        if (!track.alphaKeys.empty()) {
            const float alpha = Interpolate(track.alphaKeys, time)[1];
            if (auto* group = target->GetComponent<CanvasGroup>())
                group->SetAlpha(alpha);
            else if (auto* graphic = target->GetComponent<Graphic>())
                graphic->SetAlpha(alpha);
        }
    }
}

// A clip started by code before Start runs is left alone rather than replaced by the default one.
void Animation::Start() {
    if (m_playAutomatically && !m_playing) Play();
}

void Animation::OnEnable() {
    UISystem::Of(GetWorld()).Add(*this);
}

// Clearing m_playing means enabling the component again does not resume the clip.
void Animation::OnDisable() {
    UISystem::Of(GetWorld()).Remove(*this);
    m_playing = false;
}

}  // namespace engine
