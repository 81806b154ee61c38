// LayoutHome: what the trap pieces share that go back to a start position from the object layout
// when their section is reset (the falling wall, the dropping block). Each piece names in one
// constant row whose layout it asks; the look-up is by the piece's own object name.
#pragma once
#include <array>

#include "engine/core/GameObject.h"

namespace game {

// Whose layout a piece's reset asks.
struct LayoutSource {
    bool followsLevelNum;     // true: the chapter in "level_num", if it is one of `chapters`
    std::array<int, 2> chapters;  // the chapters whose layouts hold the piece (followsLevelNum)
    int always;               // false: this chapter's layout, whatever is played
};

// The chapter whose layout `source` asks while chapter `levelNum` is played, or 0 for none.
int LayoutChapterOf(const LayoutSource& source, int levelNum);

// Moves `piece` to the start position of its record (by its object name) in the layout that
// `source` names while chapter `levelNum` is played. No such chapter, no live manager of it or no
// record: the piece stays where it is and the answer is false.
bool ReturnToLayoutPosition(engine::GameObject& piece, const LayoutSource& source, int levelNum);

}  // namespace game
