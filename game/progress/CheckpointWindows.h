// CheckpointWindows: what the checkpoint flags and rising mushrooms share, the open x windows
// that pick what a touch saves and the checkpoint record it writes.
#pragma once
#include <functional>
#include <optional>
#include <string_view>

#include "game/progress/GuanKaBean.h"

namespace game {

// The open window lo < v < hi: a value exactly on a bound lies in no window.
constexpr bool InOpenWindow(float v, float lo, float hi) { return v > lo && v < hi; }

// Writes the checkpoint `node` ("NodeTwo", "NodeThree") of chapter `chapter` (1..4) at (x, y, z)
// over the chapter's checkpoint file, with the chapter's level name and tag and the other four
// members unset. The write leaves the game thread: `done` gets the store's result on the next
// frame (see SaveJsonFile); false at once, with nothing written, for a chapter that has no
// checkpoint file.
void WriteCheckpoint(int chapter, std::string_view node, float x, float y, float z, std::function<void(bool)> done = {});

// The checkpoint stored for `chapter`: the record of its checkpoint file when that record is of
// this chapter (by tag), else nothing.
std::optional<GuanKaBean> StoredCheckpoint(int chapter);
// Where a node lies along its chapter: "NodeOne" 1, "NodeTwo" 2, "NodeThree" 3, others 0.
int NodeRank(std::string_view node);
// Whether the stored checkpoint of `chapter` is past the chapter's start (a later node): a way in
// there resumes the chapter rather than starting it.
bool ResumesPastTheStart(int chapter);

}  // namespace game
