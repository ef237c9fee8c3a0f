#pragma once
// Tries a tap at each of a run of frames by branching one live play: the play goes on
// without tapping, and at each frame a worker process forked from it takes the tap and
// plays the turn out. The worker starts from the very state a replay of the schedule
// would reach at that frame (the play is deterministic), so one pass over the period
// replaces one replay per candidate, and the world, the pools and the loaded textures
// are made once. A worker that crashes cannot harm the others or the checker.

#include <vector>

#include "game/levelcheck/LevelCheck.h"

namespace levelcheck {

// Results of tapping at play.Frame(), play.Frame() + 1, ... (`count` frames), with at
// most `jobs` workers alive at once. The play is spent: it is left untapped somewhere
// within those frames. A worker that died, or a frame the play never reached, counts as
// Unresolved. Throws std::runtime_error when no worker can be started.
std::vector<TapResult> ForkSweep(LivePlay& play, int count, int jobs);

}  // namespace levelcheck
