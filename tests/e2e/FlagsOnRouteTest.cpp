// Chapter one's checkpoint flags on the real route, through the game binary: the scripted run in
// the RouteOne sandbox, with "level_num" 1 in the preference store, saves NodeTwo at the first
// flag and NodeThree at the second, and both flags are gone once passed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using gamerun::RouteReplay;

class FlagsOnRoute : public ::testing::Test {
protected:
    // Runs RouteOne for `frames` frames of the scripted run on a fresh data folder whose store
    // holds "level_num" 1 (the sandbox has no title screen to seed it); returns the dump.
    json Run(int frames) {
        const std::string run = std::to_string(runs_++);
        const fs::path data = dir_ / ("data" + run);
        fs::create_directories(data);
        datatest::WriteText(data / "preferences.store", R"({"ints":{"level_num":1},"strings":{}})");
        gamerun::Result r = gamerun::Run("RouteOne", frames, data, RouteReplay(), dir_.Path(), run);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_FALSE(r.dump.is_null());
        return r.dump.is_null() ? json::object() : r.dump;
    }

    static bool HasObject(const json& dump, const std::string& path) {
        for (const json& o : dump.value("objects", json::array()))
            if (o.value("path", "") == path) return true;
        return false;
    }

    static std::string CheckpointFile(const json& dump) {
        return dump.value("files", json::object()).value("LevelOne.json", std::string("(no LevelOne.json)"));
    }

    datatest::TempFolder dir_;
    int runs_ = 0;
};

TEST_F(FlagsOnRoute, TheRunSavesEachCheckpointAsItPassesItsFlag) {
    struct Stop {
        int frames;
        const char* where;
        const char* file;  // LevelOne.json at that point
        bool firstFlag, secondFlag;  // still standing
    };
    const Stop stops[] = {
        // Past the NodeTwo respawn at x 56: saved at (56, the flag's y 0).
        {1400, "section two", R"({"type":"LevelOne","name":"NodeTwo","tag":"1","x":56.0,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         false, true},
        // At the goal house: saved at (101, the flag's y + 2); the house changed nothing.
        {2800, "the goal area", R"({"type":"LevelOne","name":"NodeThree","tag":"1","x":101.0,"y":2.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         false, false},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.where);
        const json dump = Run(s.frames);
        EXPECT_EQ(CheckpointFile(dump), s.file);
        EXPECT_EQ(HasObject(dump, "PlayingOne/Map/ResetObject/FlagNodeTwo"), s.firstFlag);
        EXPECT_EQ(HasObject(dump, "PlayingOne/Map/ResetObjectTwo/FlagNodeThree"), s.secondFlag);
        EXPECT_TRUE(HasObject(dump, "PlayingOne/Map/ResetObjectThree/Shop"));
    }
}

}  // namespace
