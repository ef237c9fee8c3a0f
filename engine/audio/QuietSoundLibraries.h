#pragma once
// Keeps the sound libraries' own lines off standard error while the device is looked for.
// The sound library and the system's sound layer below it write a screenful there on a
// machine without a sound card, and the player can act on none of it; the one line that
// matters, whether the game has sound, is ours. Someone chasing a sound problem sets
// ALSOFT_LOGLEVEL (0 to 3), which brings both libraries' messages back.
//
// The libraries read their settings from the environment once, at their first call, so
// the settings are set only while the scope lives and programs started later do not
// inherit them. Changing the environment races with any other thread reading it (the
// window library and the GL driver read theirs while the scene loads beside them), so a
// scope is opened only where the process has one thread: the device's first open makes one
// of its own, and the windowed loop makes one before it starts the scene's thread and ends
// it once that thread is done. A scope inside another changes nothing.

namespace engine {

class QuietSoundLibraries {
public:
    QuietSoundLibraries();
    ~QuietSoundLibraries();
    QuietSoundLibraries(const QuietSoundLibraries&) = delete;
    QuietSoundLibraries& operator=(const QuietSoundLibraries&) = delete;

private:
    bool m_set = false;  // whether this scope set the settings, and so takes them out
};

}  // namespace engine
