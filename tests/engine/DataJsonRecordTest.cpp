// JsonRecord: exact text of floats and strings, records written in declaration order and read
// back by member name.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/data/JsonRecord.h"

namespace {

using engine::FloatText;
using engine::FromJson;
using engine::JsonString;
using engine::Member;
using engine::ToJson;

// A checkpoint record, members in file order.
struct Checkpoint {
    // An optional without a value is written as null, while one holding "" is written as "". The
    // two stay apart on reading as well.
    std::optional<std::string> type;
    std::string name;
    std::optional<std::string> tag;
    // The zeros are the values a read leaves in place when a coordinate is missing or is not a
    // number.
    float x = 0;
    float y = 0;
    float z = 0;
    std::optional<std::string> direction;
    std::optional<std::string> enable;
    std::optional<std::string> flag;
    std::optional<std::string> flagTwo;

    // This list drives both directions: its order is the order in the text, and its names are the
    // keys looked up when reading. A field added to the struct but not here would be neither saved
    // nor loaded.
    static constexpr auto Members() {
        return std::make_tuple(Member("type", &Checkpoint::type), Member("name", &Checkpoint::name),
                               Member("tag", &Checkpoint::tag), Member("x", &Checkpoint::x),
                               Member("y", &Checkpoint::y), Member("z", &Checkpoint::z),
                               Member("direction", &Checkpoint::direction),
                               Member("enable", &Checkpoint::enable), Member("flag", &Checkpoint::flag),
                               Member("flagTwo", &Checkpoint::flagTwo));
    }
};

// The two literals join into one line without spaces. The text is compared byte for byte, so
// member order, "0.0" for zero and the explicit nulls are part of the format.
constexpr const char* kFirstCheckpoint =
    R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,)"
    R"("direction":null,"enable":null,"flag":null,"flagTwo":null})";

// Members not set here keep their defaults, which gives the 0.0 for y and z and the four nulls in
// kFirstCheckpoint.
Checkpoint FirstCheckpoint() {
    Checkpoint c;
    c.type = "LevelOne";
    c.name = "NodeOne";
    c.tag = "1";
    c.x = -7.17f;
    return c;
}

// The other supported member kinds.
struct Mixed {
    // Defaults such as 7, 1.5 and "none" differ from zero and empty, so a test can tell a kept
    // default from a member that was cleared.
    int count = 7;
    bool on = false;
    double scale = 1.5;
    std::string label = "none";

    static constexpr auto Members() {
        return std::make_tuple(Member("count", &Mixed::count), Member("on", &Mixed::on),
                               Member("scale", &Mixed::scale), Member("label", &Mixed::label));
    }
};

// ---- FloatText ----

struct FloatCase {
    float value;
    const char* text;
};

TEST(DataFloatText, ExactTexts) {
    // Digits are as few as identify the float, laid out in full: 56 gains ".0", and the largest
    // float is 34028235 followed by 31 zeros, not its exact decimal value.
    const FloatCase cases[] = {
        {-7.17f, "-7.17"},
        {56.0f, "56.0"},
        {7.6f, "7.6"},
        {-1.7f, "-1.7"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {101.0f, "101.0"},
        {0.001f, "0.001"},
        {1e-7f, "0.0000001"},
        {3e10f, "30000000000.0"},
        {1.0f, "1.0"},
        {-1.0f, "-1.0"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {123.456f, "123.456"},
        {1e6f, "1000000.0"},
        {16777216.0f, "16777216.0"},
        {16777217.0f, "16777216.0"},  // not representable: rounds
        {1.1754944e-38f, "0.000000000000000000000000000000000000011754944"},
        {3.4028235e38f, "340282350000000000000000000000000000000.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatText(c.value), c.text) << "for " << c.value;
    }
}

TEST(DataFloatText, NegativeZeroKeepsItsSign) {
    const float back = std::strtof(FloatText(-0.0f).c_str(), nullptr);
    // Minus zero equals zero, so this passes for either sign; the signbit check below is what
    // proves the sign survived.
    EXPECT_EQ(back, 0.0f);
    EXPECT_TRUE(std::signbit(back));
}

// The shortest digits of this float ("7.038531e-26") read back as a neighbour when parsed to
// double and then cast to float, as the JSON reader does: one more digit is written for it.
TEST(DataFloatText, SurvivesTheJsonReadersDoubleRounding) {
    const float v = 7.038531e-26f;
    const std::string t = FloatText(v);
    // The digits here are 70385307, eight instead of the seven in the literal.
    EXPECT_EQ(t, "0.000000000000000000000000070385307");
    EXPECT_EQ(std::bit_cast<std::uint32_t>(nlohmann::json::parse(t).get<float>()),
              std::bit_cast<std::uint32_t>(v));
    EXPECT_EQ(FloatText(-v), "-" + t);
    // The same text is also read as a record member, so the path that loads saved coordinates is
    // covered and not just the parser.
    auto c = FromJson<Checkpoint>(R"({"x":)" + t + "}");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(c->x), std::bit_cast<std::uint32_t>(v));
}

// JSON has no notation for NaN or infinity; writing null keeps the surrounding record parseable.
TEST(DataFloatText, NotFiniteIsNull) {
    EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), "null");
    EXPECT_EQ(FloatText(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), "null");
}

TEST(DataFloatText, NeverUsesAnExponentAndAlwaysHasAPoint) {
    // The values run from the smallest positive float (1e-45f rounds to it) to near the largest,
    // where a shortest-form printer would normally choose an exponent.
    for (float v : {1e-45f, 1e-30f, 1e-10f, 1e20f, 1e38f, -2.5e-20f}) {
        const std::string t = FloatText(v);
        EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << t;
        EXPECT_NE(t.find('.'), std::string::npos) << t;
    }
}

// Spread over the whole bit space: every text reads back (through the JSON reader the records
// use, and through strtof) as the very same float, and is no longer than the shortest digits.
TEST(DataFloatText, RoundTripsThroughJson) {
    int checked = 0;
    // The counter has 64 bits because a 32-bit one would wrap before passing 0xFFFFFFFF and the
    // loop would not end. The step gives 107,351 patterns across both signs.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 40009) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // NaN and infinity are written as null, which cannot be read back as a number.
        if (!std::isfinite(v)) continue;
        const std::string t = FloatText(v);
        const float viaStrtof = std::strtof(t.c_str(), nullptr);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(viaStrtof), std::bit_cast<std::uint32_t>(v)) << t;
        // The parser holds a double and get narrows it to float, so the value is rounded twice;
        // strtof above rounds once. A text must survive both routes.
        const float viaJson = nlohmann::json::parse(t).get<float>();
        ASSERT_EQ(std::bit_cast<std::uint32_t>(viaJson), std::bit_cast<std::uint32_t>(v)) << t;
        ++checked;
    }
    // About one pattern in 256 is not finite, which leaves some 106,900 checked; a much smaller
    // count would mean the loop skipped values it should test.
    EXPECT_GT(checked, 100000);
}

// ---- JsonString ----

TEST(DataJsonString, Escapes) {
    EXPECT_EQ(JsonString(""), R"("")");
    EXPECT_EQ(JsonString("plain"), R"("plain")");
    EXPECT_EQ(JsonString("say \"hi\""), R"("say \"hi\"")");
    EXPECT_EQ(JsonString("a\\b"), R"("a\\b")");
    // JSON permits escaping a slash but does not need it, so it stays as it is.
    EXPECT_EQ(JsonString("a/b"), R"("a/b")");
    EXPECT_EQ(JsonString("\n\t\r\b\f"), R"("\n\t\r\b\f")");
    EXPECT_EQ(JsonString(std::string_view("\x01\x1f\0", 3)), R"("\u0001\u001f\u0000")");
    // 0x7F is above the range JSON requires to be escaped, which ends at 0x1F.
    EXPECT_EQ(JsonString("\x7f"), "\"\x7f\"");
}

TEST(DataJsonString, Utf8PassesThrough) {
    EXPECT_EQ(JsonString("第一关 检查点"), "\"第一关 检查点\"");
    EXPECT_EQ(JsonString("é✓😀"), "\"é✓😀\"");
}

TEST(DataJsonString, ReadsBackAsTheSameText) {
    std::string all;
    // The loop covers ASCII from 1 to 127, and NUL is added at the end. Parsing with the JSON
    // library checks the escapes against a reader independent of JsonString.
    for (int c = 1; c < 128; ++c) all += static_cast<char>(c);
    all += "中文";
    all += '\0';
    EXPECT_EQ(nlohmann::json::parse(JsonString(all)).get<std::string>(), all);
}

// ---- ToJson / FromJson ----

TEST(DataJsonRecord, WritesTheFirstCheckpointExactly) {
    EXPECT_EQ(ToJson(FirstCheckpoint()), kFirstCheckpoint);
}

TEST(DataJsonRecord, ReadsBackWhatItWrote) {
    auto c = FromJson<Checkpoint>(kFirstCheckpoint);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->type, "LevelOne");
    EXPECT_EQ(c->name, "NodeOne");
    EXPECT_EQ(c->tag, "1");
    // Exact equality is intended: the text "-7.17" must give the same float as the literal, not a
    // close one.
    EXPECT_EQ(c->x, -7.17f);
    EXPECT_EQ(c->y, 0.0f);
    EXPECT_EQ(c->z, 0.0f);
    EXPECT_FALSE(c->direction.has_value());
    EXPECT_FALSE(c->enable.has_value());
    EXPECT_FALSE(c->flag.has_value());
    EXPECT_FALSE(c->flagTwo.has_value());
    EXPECT_EQ(ToJson(*c), kFirstCheckpoint);
}

TEST(DataJsonRecord, AllMembersSetRoundTrip) {
    Checkpoint c = FirstCheckpoint();
    c.y = 56.0f;
    c.z = 1e-7f;
    c.direction = "左";
    // Set but empty, to be told apart from null: the text must hold "" and the value read back
    // must still be present.
    c.enable = "";
    c.flag = "a\"b\\c\n";
    c.flagTwo = "2";
    const std::string text = ToJson(c);
    EXPECT_EQ(text, R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":56.0,"z":0.0000001,)"
                    R"("direction":"左","enable":"","flag":"a\"b\\c\n","flagTwo":"2"})");
    auto back = FromJson<Checkpoint>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(ToJson(*back), text);
    EXPECT_EQ(back->direction, "左");
    EXPECT_EQ(back->enable, "");
    EXPECT_EQ(back->flag, "a\"b\\c\n");
}

// "z":0 is an integer in the text, yet it is read into the float and written again as 0.0.
TEST(DataJsonRecord, MemberOrderDoesNotMatterWhenReading) {
    auto c =
        FromJson<Checkpoint>(R"({"flagTwo":null,"z":0,"x":-7.17,"tag":"1","enable":null,"name":"NodeOne",)"
                             R"("direction":null,"y":0.0,"flag":null,"type":"LevelOne"})");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(ToJson(*c), kFirstCheckpoint);
}

TEST(DataJsonRecord, ExtraMembersAreIgnored) {
    auto c = FromJson<Checkpoint>(
        R"({"type":"LevelOne","speed":3,"name":"NodeOne","nested":{"a":[1,2]},"tag":"1",)"
        R"("x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null,"extra":"x"})");
    ASSERT_TRUE(c.has_value());
    // Unknown members are dropped, not carried along: reading and writing again yields just the
    // members the record declares.
    EXPECT_EQ(ToJson(*c), kFirstCheckpoint);
}

TEST(DataJsonRecord, MissingMembersKeepTheirDefaults) {
    auto c = FromJson<Checkpoint>(R"({"name":"NodeOne","x":2.5})");
    ASSERT_TRUE(c.has_value());
    EXPECT_FALSE(c->type.has_value());
    EXPECT_EQ(c->name, "NodeOne");
    EXPECT_EQ(c->x, 2.5f);
    EXPECT_EQ(c->y, 0.0f);
    // Writing fills in what was missing, so a partial record comes out with its full set of
    // members.
    EXPECT_EQ(ToJson(*c), R"({"type":null,"name":"NodeOne","tag":null,"x":2.5,"y":0.0,"z":0.0,)"
                          R"("direction":null,"enable":null,"flag":null,"flagTwo":null})");

    auto empty = FromJson<Checkpoint>("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->name, "");
}

// Kinds are not converted: 1 does not become true, nor 5 the text "5". A member of the wrong kind
// is skipped by itself, and the record as a whole still reads.
TEST(DataJsonRecord, WrongKindsKeepDefaults) {
    auto m = FromJson<Mixed>(R"({"count":"three","on":1,"scale":"big","label":5})");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->count, 7);
    EXPECT_FALSE(m->on);
    EXPECT_EQ(m->scale, 1.5);
    EXPECT_EQ(m->label, "none");

    auto c = FromJson<Checkpoint>(R"({"type":12,"x":"far"})");
    ASSERT_TRUE(c.has_value());
    EXPECT_FALSE(c->type.has_value());
    EXPECT_EQ(c->x, 0.0f);
}

TEST(DataJsonRecord, OtherMemberKinds) {
    Mixed m;
    // Each value differs from its default in Mixed, so a member that was not read back would fail
    // its check.
    m.count = -42;
    m.on = true;
    m.scale = 0.25;
    m.label = "中";
    const std::string text = ToJson(m);
    EXPECT_EQ(text, R"({"count":-42,"on":true,"scale":0.25,"label":"中"})");
    auto back = FromJson<Mixed>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->count, -42);
    EXPECT_TRUE(back->on);
    EXPECT_EQ(back->scale, 0.25);
    EXPECT_EQ(back->label, "中");
}

TEST(DataJsonRecord, DamagedTextIsNothing) {
    // Two sorts of input fail: text that is not valid JSON, including a trailing comma or words
    // after the object, and valid JSON whose top level is not an object. Both give an empty result
    // instead of an exception.
    for (const char* text :
         {"", "   ", "{", R"({"name":"NodeOne")", R"({"name":})", "{name:1}", R"({"x":-7.17,})", "nul",
          "[1,2]", "42", R"("text")", "null", "true", R"({"a":1} trailing)"}) {
        EXPECT_FALSE(FromJson<Checkpoint>(text).has_value()) << "for " << text;
    }
}

}  // namespace
