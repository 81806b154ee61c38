// Tags: the tag strings that contact reactions and find-by-tag compare, exactly as content sets
// them on objects. Compare with these names, never with a literal, so that a content test can
// check every one against the scenes and templates (tests/content/TagsInContentTest.cpp).
#pragma once
#include <array>
#include <string_view>

namespace game::tags {

inline constexpr std::string_view kPlayer = "Player";                  // the player object
inline constexpr std::string_view kWall = "wall";                      // walls and obstacles: monsters turn
inline constexpr std::string_view kMonsterOne = "MonsterOne";          // patrolling monsters
inline constexpr std::string_view kMonsterTwoSnake = "MonsterTwoSnake";
inline constexpr std::string_view kDeathLine = "DeathLine";            // deadly lines and pits
inline constexpr std::string_view kJingji = "Jingji";                  // thorns
inline constexpr std::string_view kBee = "Bee";                        // bees
inline constexpr std::string_view kHuoyan = "Huoyan";                  // fire drops
inline constexpr std::string_view kGobanner = "Gobanner";              // the hidden dropping block
inline constexpr std::string_view kKnife = "Knife";                    // the trigger under a knife
inline constexpr std::string_view kEmptyArea = "EmptyArea";            // invisible trap zones
inline constexpr std::string_view kPaodan = "Paodan";                  // cannon shells
inline constexpr std::string_view kPaodantwo = "Paodantwo";
inline constexpr std::string_view kKonglong = "Konglong";              // deadly scene objects
inline constexpr std::string_view kDoghut = "Doghut";                  // the chapter-four monster
inline constexpr std::string_view kMushRoomTimeHq = "MushRoomTimeHq";  // a mushroom item, ignored
inline constexpr std::string_view kMapManager = "MapManager";          // the chapter's container object

// Every tag above, for the content test.
inline constexpr std::array kAll{kPlayer,    kWall,   kMonsterOne, kMonsterTwoSnake, kDeathLine, kJingji,
                                 kBee,       kHuoyan, kGobanner,   kKnife,           kEmptyArea, kPaodan,
                                 kPaodantwo, kKonglong, kDoghut,   kMushRoomTimeHq,  kMapManager};

}  // namespace game::tags
