// TiledMap: a map drawn in the Tiled editor (a JSON ".tmj" file, orthogonal, square tiles, tile
// layers saved as CSV) read into the scene while its object loads: every tile layer becomes a
// child object named after the layer, carrying a Tilemap and, unless the layer says otherwise, a
// TilemapCollider2D with walking strips. Code and event lists find a layer by path like any child.
//
// Each tile of a tileset names the sprite it shows with a string property "sprite"
// ("sprites/ground#grass"). Layer properties (all optional):
//   collider (bool, true)        build a collider from the layer's tiles
//   trigger (bool, false)        the collider is a trigger
//   strips (string, "top")       walking strips on open "top" faces, "bottom" faces, or "none"
//   friction (float, 0.4)        the strips' friction; the tile pieces themselves have none
//   tag (string, "")             the layer object's tag
//   layer (string, "Ground")     the layer object's physics layer
//   active (bool, true)          the layer object's own active flag
//   sortingOrder (int, 0)        drawing order among sprites
// A layer's offset in Tiled moves its object (pixels / tile size = units). Tiled's own visibility
// flag only helps editing; the game reads `active`. Object and image layers are skipped.
#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Loader.h"
#include "engine/core/Math.h"

namespace engine {

class TiledMap : public Behaviour, public LoadExpander {
public:
    static void Describe(TypeBuilder<TiledMap>& b);
    std::string map;  // resource name with extension, "maps/ChapterOne.tmj"
    Vec2 origin;      // world offset of the map's bottom-left corner from this object, in units
    float cellSize = 1;

    void Expand(GameObject& self, LoadContext& ctx) override;
    // Reads the map file and its tilesets into the content cache (Engine::Preload).
    static void Preload(const Json& component, Engine& e);
};

}  // namespace engine
