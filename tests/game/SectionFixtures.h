// Small stand-ins for the chapters' play panels: the objects the player-set traps and the map
// managers name by path, laid out under "PlayingOne", "PlayingTwo" and "PlayingThree" roots, plus
// a helper to nest scene entries.
#pragma once
#include <string>
#include <vector>

#include "tests/support/GameKit.h"

namespace sections {

using engine::Json;

// A plain object entry: name, active flag, components and children.
inline Json Node(const std::string& name, std::vector<Json> children = {}, std::vector<Json> components = {},
                 bool active = true, engine::Vec3 at = {}) {
    Json e = {{"name", name}, {"active", active}, {"position", {at.x, at.y, at.z}}};
    if (!components.empty()) e["components"] = components;
    if (!children.empty()) e["children"] = children;
    return e;
}
// A hidden piece of a section with a sprite (a revealed brick, thorns, a bee...).
inline Json Hidden(const std::string& name, const std::string& sprite = "sprites/blocks#brick") {
    return Node(name, {}, {Json{{"type", "SpriteRenderer"}, {"sprite", sprite}}}, false);
}

// "PlayingOne/Map/ResetObjectTwo" with brickOne, yun and beeeight (hidden brick, calm cloud,
// hidden bee).
inline Json ChapterOnePanel() {
    return Node("PlayingOne",
                {Node("Map", {Node("ResetObjectTwo",
                                   {Hidden("brickOne"),
                                    Node("yun", {}, {Json{{"type", "SpriteRenderer"}, {"sprite", "sprites/yun#calm"}}}),
                                    Hidden("beeeight", "sprites/bee")})})});
}

// "PlayingTwo": the first section's hidden monster, the third section's hidden bricks and thorns,
// the sinking tile piece and the container "MapManager".
inline Json ChapterTwoPanel(std::vector<Json> managerComponents = {}) {
    return Node("PlayingTwo",
                {Node("Map", {Node("ResetObject", {Hidden("spriteone", "sprites/slime")}),
                              Node("ResetObjectThree", {Hidden("brick1"), Hidden("brick2"), Hidden("brick3"),
                                                        Hidden("brickone"), Hidden("Jingji2", "sprites/thorns")})}),
                 Node("Grid", {Node("TilemapTwo", {}, {Json{{"type", "MapGone"}}})}),
                 Node("MapManager", {}, std::move(managerComponents))});
}

// "PlayingThree": the three stacked maps, the three reset groups with their keys, the hidden
// tile layers and the container.
inline Json ChapterThreePanel() {
    return Node("PlayingThree",
                {Node("Map", {Node("MapOne"), Node("MapTwo", {}, {}, false), Node("MapThree", {}, {}, false),
                              Node("ResetObject", {Hidden("yaoshi", "sprites/key"), Hidden("yaoshi1", "sprites/key")}),
                              Node("ResetObjectTwo", {Hidden("yaoshi", "sprites/key")}, {}, false),
                              Node("ResetObjectThree", {}, {}, false)}),
                 Node("Grid", {Node("TilemapHideOne", {}, {}, false), Node("TilemapHideTwo", {}, {}, false)}),
                 Node("MapManager")});
}

}  // namespace sections
