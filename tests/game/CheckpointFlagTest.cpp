// Checkpoint flags and rising mushrooms touched by a real player body: which window of its own x
// a touch falls in for the chapter in "level_num", the record it writes, chapter three's map
// switches, and that the object goes whatever it wrote.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"
#include "game/progress/CheckpointToast.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/MushRoomTime.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SoundManager.h"
#include "support/CheckpointRecords.h"
#include "support/HostConfig.h"

namespace {

using datatest::TempFolder;
using engine::Json;
using game::GuanKaBean;
using testrecords::Record;

const char* kFiles[] = {"LevelOne.json", "LevelTwo.json", "LevelThree.json", "LevelFour.json"};

// A checkpoint object: a trigger box with the component, its pivot at `at`.
Json Checkpoint(const char* type, engine::Vec3 at, float rotation = 0) {
    return {{"name", "Checkpoint"},
            {"position", {at.x, at.y, at.z}},
            {"rotation", rotation},
            {"components", {{{"type", "BoxCollider2D"}, {"size", {0.6, 1.6}}, {"isTrigger", true}}, {{"type", type}}}}};
}

// A body that can touch things: dynamic, without gravity, parked far above the checkpoints.
Json Body(const char* name, const char* tag) {
    return {{"name", name},
            {"tag", tag},
            {"position", {0, 50, 0}},
            {"components",
             {{{"type", "Rigidbody2D"}, {"gravityScale", 0}}, {{"type", "CircleCollider2D"}, {"radius", 0.3}}}}};
}

class CheckpointFlag : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    // A scene of the given objects plus the player and a body with another tag.
    void Load(Json objects) {
        objects.push_back(Body("Player", "Player"));
        objects.push_back(Body("Stranger", "Untagged"));
        host.LoadSceneFromJson(Json{{"objects", objects}}, "Fixture");
        host.Frame(1 / 60.f);
    }

    // Puts the named body on the checkpoint's pivot and runs a few physics steps.
    void Touch(const char* body, engine::GameObject* checkpoint) {
        const engine::Vec3 at = checkpoint->transform().position();
        host.FindByPath(body)->transform().SetPosition(at);
        for (int i = 0; i < 4; ++i) host.Frame(1 / 60.f);
    }

    engine::GameObject* Find(const std::string& path) { return host.FindByPath(path); }

    // The checkpoint files that exist, each as its record.
    std::vector<std::pair<std::string, GuanKaBean>> Files() {
        std::vector<std::pair<std::string, GuanKaBean>> out;
        for (const char* f : kFiles)
            if (auto r = game::SaveJsonFile::ReadJsonObject<GuanKaBean>(f)) out.emplace_back(f, *r);
        return out;
    }

    datatest::QuietLog quiet;
    TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
    engine::LogCapture log;
    // The damage notice waits, for the whole run, for a toast to show it: one left by an earlier
    // test's damaged record must not show in this one's.
    [[maybe_unused]] std::string staleNotice = game::SaveJsonFile::TakeDamageNotice();
};

using Written = std::vector<std::pair<std::string, GuanKaBean>>;

TEST_F(CheckpointFlag, EachWindowWritesItsRecordAndTheFlagGoesEitherWay) {
    struct Case {
        const char* what;
        int levelNum;
        engine::Vec3 at;
        Written written;
    };
    const Case cases[] = {
        {"chapter one NodeTwo keeps the flag's own y", 1, {53.5f, -1, 0},
         {{"LevelOne.json", Record("LevelOne", "NodeTwo", "1", 56, -1, 0)}}},
        {"chapter one NodeThree, y + 2, z kept", 1, {100.5f, -1, 0.25f},
         {{"LevelOne.json", Record("LevelOne", "NodeThree", "1", 101, 1, 0.25f)}}},
        {"chapter one, on the lower bound", 1, {53, -1, 0}, {}},
        {"chapter one, on the upper bound", 1, {54, -1, 0}, {}},
        {"chapter one, outside every window", 1, {75, -1, 0}, {}},
        {"chapter two NodeTwo", 2, {29.5f, 0.5f, 0}, {{"LevelTwo.json", Record("LevelTwo", "NodeTwo", "2", 31, 2.5f, 0)}}},
        {"chapter two NodeThree", 2, {75.5f, -1, 0}, {{"LevelTwo.json", Record("LevelTwo", "NodeThree", "2", 76, 1, 0)}}},
        {"chapter two NodeThree again", 2, {100.5f, -1, 0},
         {{"LevelTwo.json", Record("LevelTwo", "NodeThree", "2", 101, 1, 0)}}},
        {"chapter two, the mushroom's window is not the flag's", 2, {40.5f, -1, 0}, {}},
        {"chapter two, chapter one's NodeTwo window", 2, {53.5f, -1, 0}, {}},
        {"chapter three NodeTwo, y + 1", 3, {7.5f, 4, 0},
         {{"LevelThree.json", Record("LevelThree", "NodeTwo", "3", 7, 5, 0)}}},
        {"chapter three NodeThree at 7.6", 3, {6.5f, 12, 0},
         {{"LevelThree.json", Record("LevelThree", "NodeThree", "3", 7.6f, 13, 0)}}},
        {"chapter three, between its two windows", 3, {7, 4, 0}, {}},
        {"chapter four has no checkpoint to write", 4, {53.5f, -1, 0}, {}},
        {"chapter one's window read as chapter five", 5, {53.5f, -1, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : kFiles) std::filesystem::remove(data / f);
        host.prefs().SetInt("level_num", c.levelNum);
        Load(Json::array({Checkpoint("RedFlag", c.at)}));
        log.Clear();

        Touch("Player", Find("Checkpoint"));
        EXPECT_EQ(Find("Checkpoint"), nullptr);
        EXPECT_EQ(Files(), c.written);
        if (c.written.empty()) {
            EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
        }
    }
}

TEST_F(CheckpointFlag, AFlagTheStoredCheckpointHasPassedIsNotShownAgain) {
    struct Case {
        const char* what;
        int levelNum;
        engine::Vec3 at;  // the flag
        const char* file;
        GuanKaBean stored;  // what the checkpoint file holds when the scene starts
        bool shown;
    };
    const GuanKaBean oneStart = Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0);
    const GuanKaBean oneTwo = Record("LevelOne", "NodeTwo", "1", 56, -1, 0);
    const GuanKaBean twoThree = Record("LevelTwo", "NodeThree", "2", 76, 1, 0);
    const GuanKaBean twoThreeAgain = Record("LevelTwo", "NodeThree", "2", 101, 1, 0);
    const Case cases[] = {
        {"chapter one from its start", 1, {53.5f, -1, 0}, "LevelOne.json", oneStart, true},
        {"chapter one at its NodeTwo flag", 1, {53.5f, -1, 0}, "LevelOne.json", oneTwo, false},
        {"chapter one at NodeTwo, the NodeThree flag ahead", 1, {100.5f, -1, 0}, "LevelOne.json", oneTwo, true},
        {"chapter two's first NodeThree, stored", 2, {75.5f, -1, 0}, "LevelTwo.json", twoThree, false},
        {"chapter two's second NodeThree, still ahead", 2, {100.5f, -1, 0}, "LevelTwo.json", twoThree, true},
        {"chapter two's second NodeThree, stored", 2, {100.5f, -1, 0}, "LevelTwo.json", twoThreeAgain, false},
        {"a NodeTwo behind the stored NodeThree", 2, {29.5f, 0.5f, 0}, "LevelTwo.json", twoThree, false},
        {"another chapter's record", 2, {29.5f, 0.5f, 0}, "LevelTwo.json", oneTwo, true},
        {"a goal is never passed", 3, {0.5f, 20, 0}, "LevelThree.json",
         Record("LevelThree", "NodeThree", "3", 7.6f, 19, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : kFiles) std::filesystem::remove(data / f);
        ASSERT_TRUE(game::SaveJsonFile::WriteJsonContent(c.stored, c.file));
        host.prefs().SetInt("level_num", c.levelNum);
        // Under a root of its own, where the search finds it switched off too.
        Load(Json::array({Json{{"name", "Map"}, {"children", Json::array({Checkpoint("RedFlag", c.at)})}}}));
        engine::GameObject* flag = Find("Map/Checkpoint");
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->activeSelf(), c.shown);
    }
}

TEST_F(CheckpointFlag, WithoutAChapterNumberTheFlagOnlyGoes) {
    // "level_num" absent reads as 0: no window of any chapter, not even chapter one's.
    Load(Json::array({Checkpoint("RedFlag", {53.5f, -1, 0})}));
    log.Clear();
    Touch("Player", Find("Checkpoint"));
    EXPECT_EQ(Find("Checkpoint"), nullptr);
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(host.prefs().HasKey("level_num"));
}

TEST_F(CheckpointFlag, OnlyThePlayerFiresIt) {
    host.prefs().SetInt("level_num", 1);
    Load(Json::array({Checkpoint("RedFlag", {53.5f, -1, 0}), Checkpoint("MushRoomTime", {100.5f, -1, 0})}));
    std::vector<engine::GameObject*> both;
    for (engine::GameObject* r : host.roots())
        if (r->name == "Checkpoint") both.push_back(r);
    ASSERT_EQ(both.size(), 2u);
    for (engine::GameObject* c : both) Touch("Stranger", c);
    EXPECT_FALSE(both[0]->destroyed());
    EXPECT_FALSE(both[1]->destroyed());
    EXPECT_TRUE(Files().empty());

    // The last write wins: the later checkpoint first, then the earlier one.
    Touch("Player", both[1]);
    Touch("Player", both[0]);
    EXPECT_EQ(Files(), (Written{{"LevelOne.json", Record("LevelOne", "NodeTwo", "1", 56, -1, 0)}}));
}

TEST_F(CheckpointFlag, ChapterThreeFlagsShowTheNextMap) {
    // The play panel's stacked maps as the scene starts them, MapThree and ResetObjectThree shown
    // too, so that each switch has something to hide. The flags stand in the maps they leave.
    const char* kParts[] = {"MapOne", "MapTwo", "MapThree", "ResetObject", "ResetObjectTwo", "ResetObjectThree"};
    const bool kAuthored[] = {true, false, true, true, false, true};
    struct Case {
        const char* what;
        int levelNum;
        const char* home;
        float x;
        std::vector<bool> shown;  // in the order of kParts
    };
    const Case cases[] = {
        {"NodeTwo: MapTwo and its group", 3, "MapOne", 7.5f, {false, true, false, false, true, false}},
        {"NodeThree: MapThree and its group", 3, "MapTwo", 6.5f, {false, false, true, false, false, true}},
        {"the goal switches nothing", 3, "MapThree", 0.5f, {true, false, true, true, false, true}},
        {"another chapter switches nothing", 2, "MapOne", 7.5f, {true, false, true, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.prefs().SetInt("level_num", c.levelNum);
        Json map = {{"name", "Map"}, {"children", Json::array()}};
        for (int i = 0; i < 6; ++i) {
            Json part = {{"name", kParts[i]}, {"active", kAuthored[i]}, {"children", Json::array()}};
            if (std::string(kParts[i]) == c.home) {
                part["active"] = true;  // the map the player is in
                part["children"].push_back(Checkpoint("RedFlag", {c.x, 4, 0}));
            }
            map["children"].push_back(part);
        }
        Load(Json::array({{{"name", "PlayingThree"}, {"children", {map}}}}));
        const std::string flagPath = std::string("PlayingThree/Map/") + c.home + "/Checkpoint";

        Touch("Player", Find(flagPath));
        EXPECT_EQ(Find(flagPath), nullptr);
        std::vector<bool> shown;
        for (const char* p : kParts) shown.push_back(Find(std::string("PlayingThree/Map/") + p)->activeSelf());
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(CheckpointFlag, MushroomWindowsForChaptersOneAndTwoOnly) {
    struct Case {
        const char* what;
        int levelNum;
        engine::Vec3 at;
        Written written;
    };
    const Case cases[] = {
        {"chapter one NodeTwo keeps the mushroom's own y", 1, {53.5f, -1, 0},
         {{"LevelOne.json", Record("LevelOne", "NodeTwo", "1", 56, -1, 0)}}},
        {"chapter one NodeThree", 1, {100.5f, -1, 0}, {{"LevelOne.json", Record("LevelOne", "NodeThree", "1", 101, 1, 0)}}},
        {"chapter two NodeTwo has its own window", 2, {40.5f, -1, 0},
         {{"LevelTwo.json", Record("LevelTwo", "NodeTwo", "2", 42, 1, 0)}}},
        {"chapter two, the flag's NodeTwo window", 2, {29.5f, -1, 0}, {}},
        {"chapter two NodeThree", 2, {75.5f, -1, 0}, {{"LevelTwo.json", Record("LevelTwo", "NodeThree", "2", 76, 1, 0)}}},
        {"chapter two, on a bound", 2, {101, -1, 0}, {}},
        {"chapter three, a flag's window", 3, {7.5f, 4, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : kFiles) std::filesystem::remove(data / f);
        host.prefs().SetInt("level_num", c.levelNum);
        Load(Json::array({Checkpoint("MushRoomTime", c.at)}));
        Touch("Player", Find("Checkpoint"));
        EXPECT_EQ(Find("Checkpoint"), nullptr);
        EXPECT_EQ(Files(), c.written);
    }
}

TEST_F(CheckpointFlag, AMushroomRisesOnlyAfterBeginMoveAndSavesWhereItStands) {
    host.prefs().SetInt("level_num", 2);
    Load(Json::array({Checkpoint("MushRoomTime", {75.5f, -1, 0}),
                      [] {
                          Json tilted = Checkpoint("MushRoomTime", {10, 0, 0}, 90);
                          tilted["name"] = "Tilted";
                          return tilted;
                      }()}));
    engine::GameObject* m = Find("Checkpoint");
    engine::GameObject* tilted = Find("Tilted");
    for (int i = 0; i < 60; ++i) host.Frame(1 / 60.f);
    EXPECT_EQ(m->transform().position(), engine::Vec3(75.5f, -1, 0));  // no BeginMove, no rise

    // The scene's event lists start it by name.
    ASSERT_TRUE(m->GetComponent<game::MushRoomTime>()->CallOperation("BeginMove"));
    ASSERT_TRUE(tilted->GetComponent<game::MushRoomTime>()->CallOperation("BeginMove"));
    for (int i = 0; i < 30; ++i) host.Frame(1 / 60.f);
    EXPECT_NEAR(m->transform().position().y, -0.8f, 1e-4f);
    for (int i = 0; i < 60; ++i) host.Frame(1 / 60.f);
    // One second of rising at 0.4 units per second, then it stays.
    EXPECT_NEAR(m->transform().position().y, -0.6f, 0.4f / 60 + 1e-4f);
    const float top = m->transform().position().y;
    EXPECT_NEAR(m->transform().position().x, 75.5f, 1e-5f);
    for (int i = 0; i < 60; ++i) host.Frame(1 / 60.f);
    EXPECT_EQ(m->transform().position().y, top);
    // A tilted mushroom rises along its own up axis: turned a quarter to the left, up is -x.
    EXPECT_NEAR(tilted->transform().position().x, 10 - (top + 1), 1e-4f);
    EXPECT_NEAR(tilted->transform().position().y, 0, 1e-4f);

    Touch("Player", m);
    EXPECT_EQ(Files(), (Written{{"LevelTwo.json", Record("LevelTwo", "NodeThree", "2", 76, top + 2, 0)}}));
}

}  // namespace

namespace {

// A record written is announced: the checkpoint sound and the "Checkpoint" note for a moment.
// A touch that writes nothing stays silent.
TEST_F(CheckpointFlag, AWrittenCheckpointPlaysItsSoundAndShowsTheNote) {
    host.prefs().SetInt("level_num", 1);
    Json objects = {{{"template", "templates/SoundManager"}},
                    {{"template", "templates/CheckpointToast"}},
                    Checkpoint("RedFlag", {60, 0, 0}),  // no window: nothing written
                    Checkpoint("RedFlag", {53.5f, 0, 0}),
                    Checkpoint("MushRoomTime", {100.5f, 0, 0})};
    objects[3]["name"] = "FlagTwo";
    objects[4]["name"] = "Mushroom";
    Load(objects);
    engine::AudioSource* sound = Find("SoundManager/Checkpoint")->GetComponent<engine::AudioSource>();
    engine::GameObject* note = Find("CheckpointToast/Note");
    ASSERT_TRUE(sound && note);
    EXPECT_FALSE(note->activeSelf());

    Touch("Player", Find("Checkpoint"));
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(note->activeSelf());

    Touch("Player", Find("FlagTwo"));
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(note->activeSelf());
    EXPECT_EQ(Find("CheckpointToast/Note/Label")->GetComponent<engine::Text>()->text, "Checkpoint");
    for (int i = 0; i < 100; ++i) host.Frame(1 / 60.f);  // 1.5 s and more
    EXPECT_FALSE(note->activeSelf());

    Touch("Player", Find("Mushroom"));
    EXPECT_EQ(Files().front().second.name, "NodeThree");
    EXPECT_TRUE(note->activeSelf());
}

}  // namespace
