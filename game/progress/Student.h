// Student: one record of an object layout, the start state of one resettable object of a
// section, keyed by the scene object's name. Layouts ship as JSON arrays of these in the resource
// folder (LayoutManager.h). Same ten members, in the same order, as the checkpoint record.
#pragma once
#include <optional>
#include <string>

#include "game/progress/NodeRecord.h"

namespace game {

struct Student {
    std::optional<std::string> type;  // carried, not read
    std::optional<std::string> name;  // the key: the scene object's name
    std::optional<std::string> tag;   // carried, not read
    float x = 0;                      // start position, world units
    float y = 0;
    float z = 0;
    std::optional<std::string> direction;  // start direction: "0" left, anything else right
    std::optional<std::string> enable;     // the last three carried, not read
    std::optional<std::string> flag;
    std::optional<std::string> flagTwo;

    // The start direction as the hazards read it: "0" is left; any other value, or none, right.
    bool facesLeft() const { return direction && *direction == "0"; }

    static constexpr auto Members() { return NodeRecordMembers<Student>(); }
    bool operator==(const Student&) const = default;
};

}  // namespace game
