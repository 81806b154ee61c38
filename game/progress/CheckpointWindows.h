// CheckpointWindows: what the checkpoint flags and rising mushrooms share, the open x windows
// that pick what a touch saves and the checkpoint record it writes.
#pragma once
#include <string_view>

namespace game {

// The open window lo < v < hi: a value exactly on a bound lies in no window.
constexpr bool InOpenWindow(float v, float lo, float hi) { return v > lo && v < hi; }

// Writes the checkpoint `node` ("NodeTwo", "NodeThree") of chapter `chapter` (1..4) at (x, y, z)
// over the chapter's checkpoint file, with the chapter's level name and tag and the other four
// members unset. Returns the store's result; false, with nothing written, for a chapter that has
// no checkpoint file.
bool WriteCheckpoint(int chapter, std::string_view node, float x, float y, float z);

}  // namespace game
