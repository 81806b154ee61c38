// Chapter three through the game binary: golden runs up the tower from a checkpoint to the next
// one without a death, and a death in a section putting the section back as it was on entering.
// Every run starts on a fresh data folder holding the chapter's keys and the checkpoint record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kDeathLine = "开始死亡了";

struct Start {
    const char* node;
    float x, y;
};

fs::path Replay(const std::string& name) {
    return fs::path(TRAPLINE_TEST_FIXTURES).parent_path() / "e2e" / "data" / name;
}

class ChapterThree : public ::testing::Test {
protected:
    gamerun::Result Run(const Start& start, const fs::path& replay, long frames) {
        const std::string tag = std::string(start.node) + "-" + replay.stem().string() + "-" + std::to_string(frames);
        const fs::path data = dir_ / ("data-" + tag);
        fs::create_directories(data);
        datatest::WriteText(data / "preferences.store",
                            R"({"ints":{"level_num":3,"level_max_num":3},"strings":{"level_name":"LevelThree"}})");
        datatest::WriteText(data / "LevelThree.json", json{{"type", "LevelThree"}, {"name", start.node}, {"tag", "3"},
                                                           {"x", start.x}, {"y", start.y}, {"z", 0.0}}
                                                          .dump());
        gamerun::Result r = gamerun::Run("SceneThree", frames, data, replay, dir_.Path(), tag);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_FALSE(r.dump.is_null());
        return r;
    }

    static bool ActiveInWorld(const json& dump, const std::string& path) {
        const json o = gamerun::Object(dump, path);
        return !o.is_null() && o.value("activeInHierarchy", false);
    }

    static json Checkpoint(const json& dump) {
        const json files = dump.value("files", json::object());
        if (!files.contains("LevelThree.json")) return json();
        return json::parse(files["LevelThree.json"].get<std::string>(), nullptr, false);
    }

    datatest::TempFolder dir_;
};

TEST_F(ChapterThree, FirstSectionClimbsToTheFirstLandingWithoutADeath) {
    gamerun::Result r = Run({"NodeOne", -6.f, -1.7f}, Replay("chapter3_golden_one.replay"), 1140);
    EXPECT_EQ(r.log.find(kDeathLine), std::string::npos) << "the golden run died";
    const json saved = Checkpoint(r.dump);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.value("name", ""), "NodeTwo");
    EXPECT_FLOAT_EQ(saved.value("x", 0.f), 7.f);
    // The key was taken on the way and the bricked hole opened; the flag's switch shows section two.
    EXPECT_FALSE(ActiveInWorld(r.dump, "PlayingThree/Grid/TilemapHideOne"));
    EXPECT_FALSE(ActiveInWorld(r.dump, "PlayingThree/Map/MapOne"));
    EXPECT_TRUE(ActiveInWorld(r.dump, "PlayingThree/Map/MapTwo"));
    EXPECT_TRUE(ActiveInWorld(r.dump, "PlayingThree/Map/ResetObjectTwo"));
    const json player = gamerun::Object(r.dump, "Player");
    ASSERT_FALSE(player.is_null());
    EXPECT_GT(player["position"][1].get<float>(), 5.48f) << "the player stands on the first landing";
}

}  // namespace
