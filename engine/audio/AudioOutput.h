#pragma once
// Whether audio systems made from now on open the sound device. A run nobody hears (a
// headless one) opens none at all: no device, no mixing thread and none of the sound
// library's memory, while every source keeps its state by the frame clock as it does on a
// machine without a sound card.

namespace engine {

void SetSoundDeviceAllowed(bool allowed);
bool SoundDeviceAllowed();

}  // namespace engine
