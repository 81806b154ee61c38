// A section's traps sprung, a death, and the respawn putting the section back as it was, through
// the real game binary on the two test stages: chapter one's second section ("SectionsOne") and
// chapter two's third ("SectionsTwo"). Each run starts afresh at the section's checkpoint with the
// same input, so the dumps of runs of different lengths are moments of one play.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Stage {
    const char* scene;
    int chapter;
    const char* checkpointFile;
    const char* checkpoint;
    std::vector<std::string> sectionPrefixes;  // the objects a respawn must put back
};

const Stage kChapterOne{"SectionsOne", 1, "LevelOne.json",
                        R"({"type":"LevelOne","name":"NodeTwo","tag":"1","x":60,"y":0,"z":0})",
                        {"PlayingOne/Map/ResetObjectTwo", "PlayingOne/MapManager"}};
const Stage kChapterTwo{"SectionsTwo", 2, "LevelTwo.json",
                        R"({"type":"LevelTwo","name":"NodeThree","tag":"2","x":78,"y":0,"z":0})",
                        {"PlayingTwo/Map/ResetObjectThree", "PlayingTwo/Grid", "PlayingTwo/MapManager"}};

class SectionResetTest : public ::testing::Test {
protected:
    // The dump after `frames` frames of `replay` on a fresh data folder at the stage's checkpoint.
    json Run(const Stage& stage, const std::string& replay, long frames) {
        const std::string tag = std::string(stage.scene) + "-" + std::to_string(frames);
        const fs::path data = dir_ / ("data-" + tag);
        fs::create_directories(data);
        datatest::WriteText(data / stage.checkpointFile, stage.checkpoint);
        gamerun::SeedPreferences(data, {{"level_num", stage.chapter}, {"level_max_num", stage.chapter}});
        const fs::path replayFile = dir_ / (tag + ".replay");
        datatest::WriteText(replayFile, replay);
        gamerun::Result r = gamerun::Run(stage.scene, frames, data, replayFile, dir_.Path(), tag);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(r.log.find("找不到场景对象"), std::string::npos) << "a path of the stage is missing";
        EXPECT_FALSE(r.dump.is_null());
        log_ = r.log;
        return r.dump;
    }

    // The section's objects as a respawn must leave them: path, active flags, position, sprite.
    static json Section(const json& dump, const Stage& stage) {
        json out = json::array();
        for (const json& o : dump["objects"]) {
            const std::string path = o.value("path", "");
            bool inside = false;
            for (const std::string& p : stage.sectionPrefixes) inside = inside || path.rfind(p, 0) == 0;
            if (!inside) continue;
            out.push_back({{"path", path},
                           {"active", o["active"]},
                           {"activeInHierarchy", o["activeInHierarchy"]},
                           {"position", o["position"]},
                           {"sprite", o.value("sprite", json())}});
        }
        return out;
    }
    static json Object(const json& dump, const std::string& path) { return gamerun::Object(dump, path); }
    static int CountAt(const json& dump, const std::string& path) {
        int n = 0;
        for (const json& o : dump["objects"]) n += o.value("path", "") == path;
        return n;
    }
    int Deaths() const {
        int n = 0;
        for (size_t at = log_.find("开始死亡了"); at != std::string::npos; at = log_.find("开始死亡了", at + 1)) ++n;
        return n;
    }

    datatest::TempFolder dir_;
    std::string log_;
};

// Walk right until the cloud kills, then stand still through the failure panel and the respawn.
constexpr const char* kWalkOne = "0 joystick 1 0\n680 joystick 0 0\n";

TEST_F(SectionResetTest, ChapterOnesSecondSectionIsBackAsItWasAfterTheRespawn) {
    const json entered = Run(kChapterOne, kWalkOne, 30);
    EXPECT_FALSE(Object(entered, "PlayingOne/Map/ResetObjectTwo/brickOne")["active"]);
    EXPECT_EQ(Object(entered, "PlayingOne/Map/ResetObjectTwo/yun")["sprite"], "sprites/yun#calm");

    // Just after the death: the brick is out, the bee is out, the cloud shows its thorns.
    const json sprung = Run(kChapterOne, kWalkOne, 700);
    EXPECT_EQ(Deaths(), 1);
    EXPECT_FALSE(Object(sprung, "Player")["active"]) << "hidden under the failure panel";
    EXPECT_TRUE(Object(sprung, "PlayingOne/Map/ResetObjectTwo/brickOne")["active"]);
    EXPECT_TRUE(Object(sprung, "PlayingOne/Map/ResetObjectTwo/beeeight")["active"]);
    EXPECT_EQ(Object(sprung, "PlayingOne/Map/ResetObjectTwo/yun")["sprite"], "sprites/yun#thorny");

    const json respawned = Run(kChapterOne, kWalkOne, 1000);
    EXPECT_EQ(Deaths(), 1);
    EXPECT_TRUE(Object(respawned, "Player")["active"]);
    // Back at the checkpoint (a respawn keeps the body's speed, so it slides a little on).
    EXPECT_NEAR(Object(respawned, "Player")["position"][0].get<double>(), 60, 2);
    EXPECT_EQ(Section(respawned, kChapterOne), Section(entered, kChapterOne));
}

// Walk right under the bricks, past both cannonballs and the sinking piece into the thorns, then
// stand still through the respawn; the longer run walks on again after it.
constexpr const char* kWalkTwo = "0 joystick 1 0\n900 joystick 0 0\n";
constexpr const char* kWalkTwoAgain = "0 joystick 1 0\n900 joystick 0 0\n1150 joystick 1 0\n";

TEST_F(SectionResetTest, ChapterTwosThirdSectionIsBackAsItWasAfterTheRespawnWithItsLatchesArmed) {
    const json entered = Run(kChapterTwo, kWalkTwo, 30);
    EXPECT_EQ(CountAt(entered, "PlayingTwo/MapManager/Cannonball"), 0);

    // Halfway: four bricks out, the brick cannon's ball flying left, the scripted one rising,
    // the piece ahead sinking.
    const json halfway = Run(kChapterTwo, kWalkTwo, 300);
    for (const char* brick : {"brick1", "brickone", "brick2", "brick3"})
        EXPECT_TRUE(Object(halfway, std::string("PlayingTwo/Map/ResetObjectThree/") + brick)["active"]) << brick;
    EXPECT_EQ(CountAt(halfway, "PlayingTwo/MapManager/Cannonball"), 2);
    EXPECT_LT(Object(halfway, "PlayingTwo/Grid/TilemapTwo")["position"][1].get<double>(), 0);

    // Dead on the thorns.
    const json sprung = Run(kChapterTwo, kWalkTwo, 900);
    EXPECT_EQ(Deaths(), 1);
    EXPECT_TRUE(Object(sprung, "PlayingTwo/Map/ResetObjectThree/Jingji2")["active"]);
    EXPECT_FALSE(Object(sprung, "PlayingTwo/Grid/TilemapTwo")["active"]) << "sunk out of the world";

    const json respawned = Run(kChapterTwo, kWalkTwo, 1150);
    EXPECT_EQ(Deaths(), 1);
    EXPECT_TRUE(Object(respawned, "Player")["active"]);
    EXPECT_EQ(Section(respawned, kChapterTwo), Section(entered, kChapterTwo));

    // The same walk again: both cannonballs fly again, the brick cannon's and the once-per-life one.
    const json again = Run(kChapterTwo, kWalkTwoAgain, 1450);
    EXPECT_EQ(Deaths(), 1);
    EXPECT_EQ(CountAt(again, "PlayingTwo/MapManager/Cannonball"), 2);
}

}  // namespace
