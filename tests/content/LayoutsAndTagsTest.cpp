// The shipped object layouts and the tags: each of the twelve layouts reads as a JSON array of
// records with names unique within it, and every tag the code compares is carried by some object
// of the scenes, maps, panel templates or templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data/Files.h"
#include "engine/data/JsonRecord.h"
#include "game/Tags.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/Student.h"

namespace {

namespace fs = std::filesystem;

fs::path Content() { return engine::Resources::FindDefaultRoot({}); }

TEST(ShippedLayouts, EachOfTheTwelveIsAnArrayOfRecordsWithUniqueNames) {
    engine::Resources res;
    res.SetRoot(Content());
    const char* const nodes[] = {"NodeOne", "NodeTwo", "NodeThree"};
    int checked = 0;
    for (int c = 1; c <= game::kPlayableChapters; ++c) {
        for (const char* node : nodes) {
            // "Student" is chapter one's first layout; the rest follow LEVEL_NODE.
            const std::string name = (c == 1 && std::string_view(node) == "NodeOne")
                                         ? std::string("Student")
                                         : std::string(game::Chapter(c)->levelName) + "_" + node;
            std::optional<std::string> text = res.LoadText(name);
            ASSERT_TRUE(text) << name << " is missing";
            auto list = engine::FromJsonList<game::Student>(*text);
            ASSERT_TRUE(list) << name << " is no JSON array of records";
            std::set<std::string> seen;
            for (const game::Student& s : *list) {
                ASSERT_TRUE(s.name) << name << ": a record without a name";
                EXPECT_TRUE(seen.insert(*s.name).second) << name << ": \"" << *s.name << "\" twice";
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 12);
}

// Every "tag" member of every object in the JSON files below `dir`, and every "tag" property of a
// Tiled map layer.
void CollectTags(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("tag"); it != j.end() && it->is_string()) out.insert(it->get<std::string>());
        if (j.value("name", "") == "tag" && j.contains("value") && j["value"].is_string())
            out.insert(j["value"].get<std::string>());
        for (const auto& [k, v] : j.items()) CollectTags(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) CollectTags(v, out);
    }
}

TEST(ShippedTags, EveryTagTheCodeComparesIsPlacedInContent) {
    std::set<std::string> placed;
    for (const char* dir : {"scenes", "maps", "UI", "templates"}) {
        for (const auto& e : fs::recursive_directory_iterator(Content() / dir)) {
            if (e.path().extension() != ".json" && e.path().extension() != ".tmj") continue;
            std::ifstream in(e.path());
            CollectTags(nlohmann::json::parse(in, nullptr, false), placed);
        }
    }
    // Tags of hazards and pickups whose objects are not placed yet; remove a tag from here once
    // the content carries it.
    const std::set<std::string_view> notYetPlaced{
        "Jingji", "Bee", "Gobanner", "Knife", "EmptyArea", "Paodan", "Paodantwo", "Doghut", "MushRoomTimeHq",
    };
    for (std::string_view t : notYetPlaced)
        EXPECT_NE(std::find(game::tags::kAll.begin(), game::tags::kAll.end(), t), game::tags::kAll.end())
            << "\"" << t << "\" is listed as not yet placed but no code compares it";
    for (std::string_view t : game::tags::kAll) {
        if (notYetPlaced.contains(t)) continue;
        EXPECT_TRUE(placed.contains(std::string(t))) << "no object in content carries the tag \"" << t << "\"";
    }
}

}  // namespace
