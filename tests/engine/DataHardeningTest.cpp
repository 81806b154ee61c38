// The data folder under damage: files that cannot be saved anywhere but in it, what interrupted
// writes leave behind, data of later versions, oversized and out-of-world files, repeated
// failures, and the writer that saves off the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/data/Files.h"
#include "engine/data/Log.h"
#include "engine/data/Preferences.h"
#include "tests/engine/DataTestSupport.h"

namespace {

namespace fs = std::filesystem;
using datatest::TempFolder;
using datatest::WriteText;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Counting(const std::vector<std::string>& lines, std::string_view start) {
    size_t n = 0;
    for (const auto& l : lines) n += l.rfind(start, 0) == 0;
    return n;
}

TEST(DataHardening, AFolderThatCannotBeMadeRefusesEveryWriteAndSaysSoOnce) {
    TempFolder dir;
    WriteText(dir / "afile", "x");
    engine::DataFolder data;
    ASSERT_FALSE(data.SetRoot(dir / "afile" / "sub"));
    EXPECT_FALSE(data.Usable());
    EXPECT_NE(data.Write("preferences.store", "{}"), "");
    EXPECT_NE(data.Write(dir / "afile" / "sub" / "LevelOne.json", "{}"), "");
    EXPECT_NE(data.WriteNow("/LevelOne.json", "{}"), "");

    engine::LogCapture log;
    engine::Preferences prefs;
    prefs.Open(data.Root() / "preferences.store", &data);
    for (int i = 0; i < 5; ++i) {
        prefs.SetInt("die_num", i + 1);
        EXPECT_FALSE(prefs.Flush());
    }
    EXPECT_EQ(Counting(log.Lines(), "Preferences not saved"), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(fs::exists("preferences.store"));
    EXPECT_TRUE(prefs.Dirty());
}

TEST(DataHardening, WritesStayDirectlyInsideTheFolder) {
    TempFolder dir;
    engine::DataFolder data;
    ASSERT_TRUE(data.SetRoot(dir / "data"));
    for (const fs::path& outside : {dir / "elsewhere.json", dir / "data" / ".." / "up.json",
                                    dir / "data" / "sub" / "deep.json", fs::path("plain.json")}) {
        EXPECT_NE(data.WriteNow(outside, "{}"), "") << outside;
        EXPECT_FALSE(fs::exists(outside)) << outside;
    }
    EXPECT_EQ(data.WriteNow(dir / "data" / "LevelOne.json", "{}"), "");
    EXPECT_EQ(Read(dir / "data" / "LevelOne.json"), "{}");
}

TEST(DataHardening, StaleTemporaryFilesGoWhenTheFolderIsOpenedAndNeverShowInTheList) {
    TempFolder dir;
    WriteText(dir / "preferences.store", "{}");
    // Process 999999999 cannot exist (above any pid limit): its write was interrupted for good.
    WriteText(dir / "preferences.store.tmp.999999999.3.12345", "{\"ints\":");
    WriteText(dir / "LevelOne.json.tmp.999999999.0.7", "");
    // Ours, still writing: this very process.
    const std::string mine = "LevelTwo.json.tmp." + std::to_string(::getpid()) + ".1.2";
    WriteText(dir / mine, "");
    WriteText(dir / "notes.tmp.old", "not ours");
    engine::DataFolder data;
    ASSERT_TRUE(data.SetRoot(dir.Path()));
    EXPECT_FALSE(fs::exists(dir / "preferences.store.tmp.999999999.3.12345"));
    EXPECT_FALSE(fs::exists(dir / "LevelOne.json.tmp.999999999.0.7"));
    EXPECT_TRUE(fs::exists(dir / "notes.tmp.old"));
    EXPECT_EQ(data.List(), (std::vector<std::string>{"notes.tmp.old", "preferences.store"}));
    for (const char* name : {"a.tmp.1.2.3", "preferences.store.tmp.12.0.99"}) EXPECT_TRUE(engine::IsTemporaryName(name));
    for (const char* name : {".tmp.1.2.3", "a.tmp.1.2", "a.tmp.1.2.x", "a.tmp.1..3", "a.tmp"})
        EXPECT_FALSE(engine::IsTemporaryName(name)) << name;
}

TEST(DataHardening, MembersOfALaterVersionSurviveASave) {
    TempFolder dir;
    WriteText(dir / "p.store", R"({"ints": {"a": 1}, "strings": {}, "later": {"k": [1, "two"]}, "z": 3})");
    engine::Preferences prefs;
    prefs.Open(dir / "p.store");
    prefs.SetInt("b", 2);
    ASSERT_TRUE(prefs.Flush());
    const auto j = nlohmann::json::parse(Read(dir / "p.store"));
    EXPECT_EQ(j["later"], nlohmann::json::parse(R"({"k": [1, "two"]})"));
    EXPECT_EQ(j["z"], 3);
    EXPECT_EQ(j["ints"], nlohmann::json::parse(R"({"a": 1, "b": 2})"));
}

TEST(DataHardening, EachDamagedFileIsKeptAndAnOversizedOneIsDamaged) {
    TempFolder dir;
    engine::LogCapture log;
    engine::Preferences prefs;
    WriteText(dir / "p.store", "not json");
    prefs.Open(dir / "p.store");
    // Valid JSON, but over the limit: not parsed at all.
    WriteText(dir / "p.store", "{\"ints\":{},\"pad\":\"" + std::string(engine::Preferences::kMaxFileBytes, 'x') + "\"}");
    prefs.Open(dir / "p.store");
    WriteText(dir / "p.store", "[]");
    prefs.Open(dir / "p.store");
    EXPECT_EQ(Read(dir / "p.store.bad"), "not json");
    EXPECT_EQ(Read(dir / "p.store.bad.2").size(), engine::Preferences::kMaxFileBytes + 20);
    EXPECT_EQ(Read(dir / "p.store.bad.3"), "[]");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_NE(log.Lines()[1].find("longer than"), std::string::npos) << log.Lines()[1];
}

// Saves through the folder are written on its writer: reads see them at once, and flushing (as
// the engine does before a scene load and at exit) puts them on disk in the order given.
TEST(DataHardening, TheWriterReadsYourWritesAndKeepsTheirOrder) {
    TempFolder dir;
    engine::DataFolder data;
    ASSERT_TRUE(data.SetRoot(dir.Path()));
    const fs::path file = dir / "LevelOne.json";
    std::vector<std::string> outcomes;
    for (int i = 0; i < 50; ++i) {
        const std::string text = "{\"n\":" + std::to_string(i) + "}";
        ASSERT_EQ(data.Write(file, text, [&outcomes](const std::string& e) { outcomes.push_back(e); }), "");
        bool tooLong = false;
        EXPECT_EQ(data.Read(file, 1 << 20, tooLong), text);
        EXPECT_TRUE(data.Exists(file));
    }
    ASSERT_EQ(data.Remove(dir / "Gone.json"), "");
    EXPECT_FALSE(data.Exists(dir / "Gone.json"));
    data.Flush();
    EXPECT_EQ(Read(file), "{\"n\":49}");
    EXPECT_TRUE(outcomes.empty());  // outcomes wait for the game thread's poll
    data.Poll();
    EXPECT_EQ(outcomes, std::vector<std::string>(50, ""));
    EXPECT_EQ(data.List(), std::vector<std::string>{"LevelOne.json"});

    // A failure found on the writer comes back through the poll; the store is dirty again.
    engine::LogCapture log;
    engine::Preferences prefs;
    prefs.Open(dir / "p.store", &data);
    fs::create_directory(dir / "p.store");  // the name is taken by a folder
    prefs.SetInt("a", 1);
    EXPECT_TRUE(prefs.Flush());
    data.Flush();
    data.Poll();
    EXPECT_TRUE(prefs.Dirty());
    EXPECT_EQ(Counting(log.Lines(), "Preferences not saved"), 1u);
    prefs.Flush();
    data.Flush();
    data.Poll();
    EXPECT_EQ(Counting(log.Lines(), "Preferences not saved"), 1u);  // the same failure, once
}

TEST(DataHardening, PendingWritesLandWhenTheFolderGoes) {
    TempFolder dir;
    {
        engine::DataFolder data;
        ASSERT_TRUE(data.SetRoot(dir.Path()));
        for (int i = 0; i < 20; ++i) data.Write(dir / ("f" + std::to_string(i)), std::to_string(i));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Read(dir / ("f" + std::to_string(i))), std::to_string(i));
}

}  // namespace
