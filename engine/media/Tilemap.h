// Tilemap: a grid of tiles drawn from sprites; the grid's bottom-left corner sits at the object's
// position plus `origin`, rows are listed top row first, and each character names a tile (' ' and
// '.' are empty).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"

namespace engine {

class Tilemap : public Behaviour {
public:
    static void Describe(TypeBuilder<Tilemap>& b);
    std::vector<std::string> rows;
    float cellSize = 1;
    Vec2 origin;  // the grid's bottom-left corner in the object's own space, in units
    int sortingOrder = 0;
    std::map<std::string, SpriteRef> tiles;  // one-character keys
    Color color;

    static bool IsEmpty(char c) { return c == ' ' || c == '.'; }
    int Width() const;
    int Height() const { return static_cast<int>(rows.size()); }
    char At(int col, int row) const;
    // Removes the tile at a world position (a hidden tile revealed or broken); true if one was there.
    bool ClearAt(Vec2 world);
    int version() const { return version_; }

private:
    int version_ = 0;
};

}  // namespace engine
