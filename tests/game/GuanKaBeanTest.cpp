// The checkpoint record: the exact text of the checkpoint files, and reading them back by
// member name whatever the order or the extra and missing members.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/SaveJsonFile.h"
#include "support/CheckpointRecords.h"
#include "support/HostConfig.h"

namespace {

using datatest::ReadText;
using datatest::TempFolder;
using datatest::WriteText;
using game::GuanKaBean;
using game::SaveJsonFile;
using testrecords::Record;

// The temporary folder must be declared before the engine, because members are built in
// declaration order and the engine takes the folder's path. Each test gets a new fixture, so a
// checkpoint file left by one test can't be read by the next.
class CheckpointRecord : public ::testing::Test {
protected:
    datatest::QuietLog quiet;
    TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
};

TEST_F(CheckpointRecord, FileTextIsCompactInDeclarationOrder) {
    struct Case {
        const char* file;
        GuanKaBean record;
        const char* text;
    };
    const Case cases[] = {
        // The first record of each chapter, as the chapter select writes it.
        {"LevelOne.json", Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0),
         R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
        {"LevelTwo.json", Record("LevelTwo", "NodeOne", "2", -8, 0, 0),
         R"({"type":"LevelTwo","name":"NodeOne","tag":"2","x":-8.0,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
        {"LevelThree.json", Record("LevelThree", "NodeOne", "3", -6, 2, 0),
         R"({"type":"LevelThree","name":"NodeOne","tag":"3","x":-6.0,"y":2.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
        {"LevelFour.json", Record("LevelFour", "NodeOne", "4", -6, 2, 0),
         R"({"type":"LevelFour","name":"NodeOne","tag":"4","x":-6.0,"y":2.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
        // Fractions that have no exact float keep their short form; whole numbers get ".0".
        {"LevelThree.json", Record("LevelThree", "NodeTwo", "3", 56, -1.7f, 7.6f),
         R"({"type":"LevelThree","name":"NodeTwo","tag":"3","x":56.0,"y":-1.7,"z":7.6,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
    };
    // Two of the cases write LevelThree.json into the same folder, so the second also shows that a
    // write replaces the whole earlier text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(SaveJsonFile::WriteJsonContent(c.record, c.file));
        // This compares whole strings, so member order, the missing spaces and the explicit nulls
        // all count. The float -7.17f must come out as -7.17, not as the longer decimal it has
        // once widened to double.
        EXPECT_EQ(ReadText(data / c.file), c.text);
        // And it reads back as the same record, the four unset members null.
        auto back = SaveJsonFile::ReadJsonObject<GuanKaBean>(c.file);
        // The assertion has to stop the test here, since the next lines dereference the optional.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.record);
        // Each operand tests presence, not content, so a null that came back as an empty string
        // would fail here too.
        EXPECT_FALSE(back->direction || back->enable || back->flag || back->flagTwo);
    }
}

TEST_F(CheckpointRecord, SetOptionalMembersAreWrittenAsStrings) {
    // 0.5 is exact in binary, so this case is about the optional members alone. Leaving enable and
    // flag unset puts nulls between the two strings in the expected text.
    GuanKaBean b = Record("LevelOne", "NodeOne", "1", 0.5f, 0, 0);
    b.direction = "left";
    b.flagTwo = "say \"hi\"";
    EXPECT_EQ(engine::ToJson(b),
              R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":0.5,"y":0.0,"z":0.0,"direction":"left","enable":null,"flag":null,"flagTwo":"say \"hi\""})");
    // The trip back is made in memory, without a file. It shows that the escaped quotes return as
    // plain quotes and the nulls as unset members.
    EXPECT_EQ(engine::FromJson<GuanKaBean>(engine::ToJson(b)), b);
}

TEST_F(CheckpointRecord, ReadsByMemberName) {
    const GuanKaBean nodeTwo = Record("LevelTwo", "NodeTwo", "2", 41.5f, -1.7f, 0);
    struct Case {
        const char* what;
        const char* text;
        GuanKaBean expected;
    };
    // Reset gives a null, which the comparison keeps apart from an empty string.
    GuanKaBean noType = nodeTwo;
    noType.type.reset();
    // The text for this case lacks z as well as x. z is already 0 in nodeTwo, so x is the one
    // field to change.
    GuanKaBean noX = nodeTwo;
    noX.x = 0;
    // The extra members include an array with an object inside, so the reader has to step over a
    // whole nested value and still find direction after it. Two texts give z as the integer 0,
    // which must load into a float.
    const Case cases[] = {
        {"another order",
         R"({"flagTwo":null,"z":0,"tag":"2","y":-1.7,"name":"NodeTwo","x":41.5,"type":"LevelTwo","direction":null,"enable":null,"flag":null})",
         nodeTwo},
        {"extra members",
         R"({"type":"LevelTwo","name":"NodeTwo","tag":"2","x":41.5,"y":-1.7,"z":0.0,"speed":3,"list":[1,{"a":2}],"direction":null})",
         nodeTwo},
        {"the four unset members missing", R"({"type":"LevelTwo","name":"NodeTwo","tag":"2","x":41.5,"y":-1.7,"z":0.0})",
         nodeTwo},
        {"a missing string is null", R"({"name":"NodeTwo","tag":"2","x":41.5,"y":-1.7,"z":0.0})", noType},
        {"a missing number is 0", R"({"type":"LevelTwo","name":"NodeTwo","tag":"2","y":-1.7})", noX},
        {"whitespace and integers", "{ \"type\" : \"LevelTwo\",\n \"name\":\"NodeTwo\", \"tag\":\"2\", \"x\":41.5, \"y\":-1.7, \"z\":0 }\n",
         nodeTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing the text directly bypasses the game's own writer, which gives one fixed order
        // and so could not produce these layouts.
        WriteText(data / "LevelTwo.json", c.text);
        // An empty optional never equals a record, so a failed read shows up as a mismatch without
        // a check of its own.
        EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelTwo.json"), c.expected);
    }
}

}  // namespace
