// A bee's own defaults (movespeed 400, attackrange 5) belong to another unit scale: every scene,
// template or panel that places a Bee must set both, to values a player can dodge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/Files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every Bee component entry below `node`, with where it is.
void CollectBees(const json& node, const std::string& where, std::vector<std::pair<std::string, json>>& out) {
    if (node.is_object()) {
        if (node.contains("components") && node["components"].is_array())
            for (const json& c : node["components"])
                if (c.is_object() && c.value("type", "") == "Bee") out.emplace_back(where + "/" + node.value("name", "?"), c);
        for (const char* key : {"objects", "children"})
            if (node.contains(key))
                for (const json& child : node[key]) CollectBees(child, where + "/" + node.value("name", ""), out);
    }
}

TEST(BeeSettings, EveryPlacedBeeSetsAPlayableSpeedAndRange) {
    const fs::path root = engine::Resources::FindDefaultRoot({});
    std::vector<std::pair<std::string, json>> bees;
    for (const char* folder : {"scenes", "templates", "UI", "maps"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& f : fs::directory_iterator(root / folder)) {
            if (f.path().extension() != ".json") continue;
            std::ifstream in(f.path());
            json doc = json::parse(in, nullptr, false);
            ASSERT_FALSE(doc.is_discarded()) << f.path();
            CollectBees(doc, f.path().filename().string(), bees);
        }
    }
    ASSERT_FALSE(bees.empty());  // the Shooters sandbox places one
    for (const auto& [where, bee] : bees) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(bee.contains("movespeed"));
        ASSERT_TRUE(bee.contains("attackrange"));
        EXPECT_GT(bee["movespeed"].get<float>(), 0.f);
        EXPECT_LE(bee["movespeed"].get<float>(), 10.f);  // units per second
        EXPECT_GT(bee["attackrange"].get<float>(), 0.f);
        EXPECT_LE(bee["attackrange"].get<float>(), 12.f);  // within about a screen
    }
}

}  // namespace
