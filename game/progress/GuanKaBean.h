// GuanKaBean: the checkpoint record of a chapter, the node the player last reached and where
// to respawn, kept as one JSON object in the chapter's file ("LevelOne.json" ...).
#pragma once
#include <optional>
#include <string>

#include "game/progress/NodeRecord.h"

namespace game {

struct GuanKaBean {
    std::optional<std::string> type;  // level name, "LevelOne" .. "LevelFour"
    std::optional<std::string> name;  // node, "NodeOne" .. "NodeThree"
    std::optional<std::string> tag;   // chapter tag, "1" .. "4"
    float x = 0;                      // respawn position, world units
    float y = 0;
    float z = 0;
    std::optional<std::string> direction;  // the last four are never set in a checkpoint
    std::optional<std::string> enable;
    std::optional<std::string> flag;
    std::optional<std::string> flagTwo;

    static constexpr auto Members() { return NodeRecordMembers<GuanKaBean>(); }
    bool operator==(const GuanKaBean&) const = default;
};

}  // namespace game
