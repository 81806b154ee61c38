// CachedFile: a file's text kept between reads and read again exactly when the file changed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/DataTestSupport.h"
#include "engine/data/CachedFile.h"
#include "engine/data/Files.h"

namespace {

namespace fs = std::filesystem;
using engine::CachedFile;
using State = engine::CachedFile::State;

// Sets the file's modification time `seconds` before now, so its time stamp is trusted.
void Age(const fs::path& file, int seconds) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

TEST(CachedFileTest, ReadsAgainOnlyWhenTheFileChanged) {
    datatest::TempFolder dir;
    const fs::path file = dir / "a.json";
    const std::string path = file.native();
    CachedFile c;
    EXPECT_EQ(c.Refresh(path), State::Missing);
    const uint64_t v0 = c.version();

    ASSERT_EQ(engine::WriteFileAtomic(file, "one"), "");
    Age(file, 60);
    EXPECT_EQ(c.Refresh(path), State::Read);
    EXPECT_EQ(c.text(), "one");
    const uint64_t v1 = c.version();
    EXPECT_NE(v1, v0);
    const uint64_t reads = c.reads();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Refresh(path), State::Read);
    EXPECT_EQ(c.reads(), reads) << "an old, unchanged file is not read again";
    EXPECT_EQ(c.version(), v1);

    // Replaced by rename (a new file), same length and time stamp: seen.
    ASSERT_EQ(engine::WriteFileAtomic(file, "two"), "");
    Age(file, 60);
    c.Refresh(path);
    EXPECT_EQ(c.text(), "two");
    EXPECT_GT(c.version(), v1);

    // Rewritten in place, same length, another time stamp: seen.
    std::ofstream(file, std::ios::trunc) << "six";
    Age(file, 30);
    c.Refresh(path);
    EXPECT_EQ(c.text(), "six");

    // Rewritten in place with another length, time stamp put back as it was: seen.
    const auto stamp = fs::last_write_time(file);
    std::ofstream(file, std::ios::trunc) << "seven";
    fs::last_write_time(file, stamp);
    c.Refresh(path);
    EXPECT_EQ(c.text(), "seven");

    fs::remove(file);
    EXPECT_EQ(c.Refresh(path), State::Missing);
    EXPECT_EQ(c.text(), "");
    fs::create_directories(file);
    EXPECT_EQ(c.Refresh(path), State::Missing) << "a folder is no file";
}

TEST(CachedFileTest, AFreshFileIsReadAgainButKeepsItsVersionWhileTheTextIsTheSame) {
    datatest::TempFolder dir;
    const fs::path file = dir / "b.json";
    ASSERT_EQ(engine::WriteFileAtomic(file, "abc"), "");
    CachedFile c;
    c.Refresh(file.native());
    const uint64_t v = c.version();
    const uint64_t reads = c.reads();
    // Just written: the time stamp may not move with a rewrite in the same tick, so it is read.
    // The stamp is put back as it was, as a rewrite within one tick leaves it.
    const auto stamp = fs::last_write_time(file);
    std::ofstream(file, std::ios::in | std::ios::out) << "xyz";
    fs::last_write_time(file, stamp);
    c.Refresh(file.native());
    EXPECT_EQ(c.text(), "xyz");
    EXPECT_GT(c.reads(), reads);
    const uint64_t v2 = c.version();
    EXPECT_GT(v2, v);
    c.Refresh(file.native());
    EXPECT_EQ(c.version(), v2) << "read again, same text: derived values stay good";

    // Still fresh, replaced by rename with the same length and time stamp: the new file is read.
    ASSERT_EQ(engine::WriteFileAtomic(file, "pqr"), "");
    fs::last_write_time(file, stamp);
    c.Refresh(file.native());
    EXPECT_EQ(c.text(), "pqr");
    // Then rewritten in place once more, same length and stamp: seen through the new file.
    std::ofstream(file, std::ios::in | std::ios::out) << "stu";
    fs::last_write_time(file, stamp);
    c.Refresh(file.native());
    EXPECT_EQ(c.text(), "stu");
    fs::remove(file);
    EXPECT_EQ(c.Refresh(file.native()), State::Missing);
}

TEST(CachedFileTest, AnotherPathIsAnotherFile) {
    datatest::TempFolder dir;
    ASSERT_EQ(engine::WriteFileAtomic(dir / "a", "same"), "");
    ASSERT_EQ(engine::WriteFileAtomic(dir / "b", "other"), "");
    Age(dir / "a", 60);
    Age(dir / "b", 60);
    CachedFile c;
    c.Refresh((dir / "a").native());
    c.Refresh((dir / "b").native());
    EXPECT_EQ(c.text(), "other");
}

}  // namespace
