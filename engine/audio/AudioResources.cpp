// Sound clips are resources: "Sound/Tap" names content/resources/Sound/Tap.wav.
#include "engine/audio/AudioClip.h"
#include "engine/core/Console.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {
const bool s_clipLoader = [] {
    Resources::RegisterLoader<AudioClip>(
        {".wav"}, [](const ResourceFile& file) -> std::shared_ptr<AudioClip> {
            // A sound that cannot be played costs that sound: it is silence under its own
            // name, so whatever plays it goes on, and the scene that holds it still loads.
            try {
                return AudioClip::LoadWav(file.file);
            } catch (const AudioFormatError& e) {
                Console::Error(std::string(e.what()) + "; it is played as silence");
                return std::make_shared<AudioClip>(file.file.stem().string(), 1, 44100,
                                                   std::vector<int16_t>(1, 0));
            }
        });
    return true;
}();
}  // namespace

}  // namespace engine
