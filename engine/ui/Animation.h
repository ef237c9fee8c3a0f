#pragma once
// Keyed clips of local scale and alpha, played one at a time and driven by frame time.
//
// A clip holds tracks; a track names an object by its path below the animated one ("" is
// the object itself, "Glow/Ring" a grandchild) and keys its local scale and/or its alpha.
// Alpha goes to the object's CanvasGroup when it has one, else to its Graphic's colour.
// Between keys values are interpolated linearly; before the first key and after the last
// they hold. A clip that plays once ends on its values at its length; a looping clip
// wraps around.
//
// Play samples the clip at time 0 at once; each later frame step advances it by that
// step (the step of the frame in which Play was called does not count). Stop leaves the
// animated values where they are. Disabling the component stops it.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

struct AnimationTrack {
    std::string path;
    std::vector<glm::vec4> scaleKeys;  // time, x, y, z; in time order
    std::vector<glm::vec2> alphaKeys;  // time, alpha; in time order
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds; 0 or less: the time of the last key
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    float Duration() const;
};

// Scene data: a clip is {"name", "length", "loop", "tracks": [{"path", "scale":
// [[t, x, y, z], ...], "alpha": [[t, a], ...]}]}. Keys out of time order are an error.
void ReadField(const Json& value, AnimationTrack& out, FieldReader& reader);
void WriteField(Json& out, const AnimationTrack& value, FieldWriter& writer);
void ReadField(const Json& value, AnimationClip& out, FieldReader& reader);
void WriteField(Json& out, const AnimationClip& value, FieldWriter& writer);

class Animation : public Component {
public:
    static void Reflect(TypeBuilder<Animation>& type);

    const std::vector<AnimationClip>& Clips() const { return m_clips; }
    void AddClip(AnimationClip clip) { m_clips.push_back(std::move(clip)); }
    const AnimationClip* FindClip(std::string_view name) const;
    // Plays the first clip when the component starts.
    bool PlayAutomatically() const { return m_playAutomatically; }
    void SetPlayAutomatically(bool play) { m_playAutomatically = play; }

    // Plays the default (first) clip; false, with a console error, when there is none.
    bool Play();
    // Plays the named clip from its start; false, with a console error, when there is
    // no such clip. Any clip playing stops.
    bool Play(std::string_view clipName);
    void Stop();
    bool IsPlaying() const { return m_playing; }
    bool IsPlaying(std::string_view clipName) const { return m_playing && m_current == clipName; }
    // Seconds into the current clip.
    float PlaybackTime() const { return m_time; }

    // Moves the playing clip on by one frame's step (the UI system calls it).
    void Advance(float deltaTime);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Sample(const AnimationClip& clip, float time);

    std::vector<AnimationClip> m_clips;
    bool m_playAutomatically = false;
    std::string m_current;
    float m_time = 0.0f;
    bool m_playing = false;
    uint64_t m_playFrame = 0;
};

}  // namespace engine
