// Sound clips are resources: "Sound/Tap" names content/resources/Sound/Tap.wav.
#include "engine/audio/AudioClip.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
const bool s_clipLoader = [] {
    Resources::RegisterLoader<AudioClip>(
        {".wav"}, [](const ResourceFile& file) { return AudioClip::LoadWav(file.file); });
    return true;
}();
}  // namespace

}  // namespace engine
