// The player's settings: read from the store with defaults for what is missing, damaged or out of
// range (each logged); the settings panel on the title stepping, clamping and keeping them under
// their own keys without touching a progress key; the values put into the scene's sound and touch
// controls; and the drag mode keeping where the player put the controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/SettingsPanel.h"
#include "game/progress/PlayerSettings.h"
#include "game/progress/SoundManager.h"
#include "support/HostConfig.h"

namespace {

using game::PlayerSettings;

// Runs a headless-style round trip of the settings: a value is written to the store or changed by
// button clicks, and is then looked for in the store, in PlayerSettings::Read and in the live
// scene objects. The first test works on the store alone. The other two call OpenTitle before they
// click, since the buttons are found by path in the loaded scene. The fixture's engine, its
// preferences and the captured log are shared by the helpers, and gtest builds a new fixture for
// each test.
class Settings : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the game's types are registered before a
    // scene is loaded.
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    game::SettingsPanel& OpenTitle() {
        host.LoadSceneNow("Start");
        host.Frame(1 / 60.f);
        auto* p = host.FindObjectOfType<game::SettingsPanel>();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // A missing path fails the test, but the ASSERT returns from Click only: the calling test goes
    // on with its next line.
    void Click(const std::string& path) {
        engine::GameObject* o = host.FindByPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<engine::Button>()->Click();
    }
    // Matches whole lines, so the message has to end with the key and carry nothing after it.
    bool Logged(const std::string& line) {
        const auto& lines = log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    datatest::QuietLog quiet;
    // Declared before host, which takes its path. Members are destroyed in reverse order, so the
    // folder outlives the engine.
    datatest::TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
    engine::Preferences& prefs = host.prefs();
    engine::LogCapture log;
};

TEST_F(Settings, MissingDamagedAndOutOfRangeValuesReadAsTheDefault) {
    const PlayerSettings defaults;
    EXPECT_EQ(PlayerSettings::Read(prefs), defaults);
    // A key that was never stored gives its default silently; only a stored value that is refused
    // leaves a log line.
    EXPECT_TRUE(log.Lines().empty());

    prefs.SetInt("settings_music_volume", 30);
    prefs.SetInt("settings_control_size", 125);
    prefs.SetInt("settings_left_handed", 1);
    prefs.SetString("settings_stick_place", "0.2500,0.4000");
    PlayerSettings s = PlayerSettings::Read(prefs);
    EXPECT_EQ(s.musicVolume, 30);
    EXPECT_EQ(s.controlSize, 125);
    EXPECT_TRUE(s.leftHanded);
    EXPECT_FLOAT_EQ(s.stickPlace.x, 0.25f);
    EXPECT_FLOAT_EQ(s.stickPlace.y, 0.4f);
    EXPECT_TRUE(log.Lines().empty());

    // asText picks the setter: true stores text, false stores number, and the other field is then
    // ignored.
    struct Bad {
        const char* key;
        bool asText;
        int number;
        const char* text;
    };
    const Bad cases[] = {
        {"settings_music_volume", false, 101, ""},     {"settings_effects_volume", false, -5, ""},
        {"settings_control_size", false, 74, ""},      {"settings_control_size", false, 151, ""},
        {"settings_control_opacity", false, 10, ""},   {"settings_left_handed", false, 2, ""},
        {"settings_music_volume", true, 0, "50"},      // a number stored as text
        {"settings_stick_place", true, 0, "0.5"},      {"settings_stick_place", true, 0, "1.5,0.2"},
        {"settings_jump_place", true, 0, "x,y"},       {"settings_jump_place", false, 3, ""},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.asText ? c.text : std::to_string(c.number)));
        // Both are emptied for each case, or a bad key or log line left by an earlier case could
        // satisfy the checks below.
        prefs.DeleteAll();
        log.Clear();
        if (c.asText)
            prefs.SetString(c.key, c.text);
        else
            prefs.SetInt(c.key, c.number);
        // A pair is refused as a whole: with "1.5,0.2" the good 0.2 is dropped along with the 1.5.
        EXPECT_EQ(PlayerSettings::Read(prefs), defaults);
        EXPECT_TRUE(Logged(std::string("设置值无效，已用默认值：") + c.key));
    }
}

TEST_F(Settings, ThePanelStepsClampsAndKeepsThemWithoutTouchingProgress) {
    game::SettingsPanel& panel = OpenTitle();
    // A copy taken before the first click, so it keeps the old values for the comparison at the
    // end.
    const auto progress = prefs.All();  // the keys the title seeded
    ASSERT_FALSE(panel.panel->activeSelf());
    Click("Canvas/SettingsButton");
    ASSERT_TRUE(panel.panel->activeSelf());

    const std::string box = "SettingsPanel/Panel/Box/";
    for (int i = 0; i < 4; ++i) Click(box + "SizeRow/Up");  // 100 -> 150, then held there
    // More presses than are needed to reach 0, to show that the value stays there.
    for (int i = 0; i < 12; ++i) Click(box + "MusicRow/Down");
    Click(box + "OpacityRow/Down");
    Click(box + "HandRow/Hand");
    EXPECT_EQ(prefs.GetInt("settings_control_size"), 150);
    EXPECT_EQ(prefs.GetInt("settings_music_volume"), 0);
    EXPECT_EQ(prefs.GetInt("settings_control_opacity"), 75);
    EXPECT_EQ(prefs.GetInt("settings_left_handed"), 1);
    EXPECT_EQ(host.FindByPath(box + "SizeRow/Value")->GetComponent<engine::Text>()->text, "150%");
    EXPECT_EQ(host.FindByPath(box + "HandRow/Hand/Label")->GetComponent<engine::Text>()->text, "Left-handed");
    // Put into the scene at once.
    auto* kit = host.FindByPath("TouchControls")->GetComponent<engine::TouchControls>();
    // The store holds whole percents and the scene takes factors: 150 becomes 1.5 and 75 becomes
    // 0.75.
    EXPECT_FLOAT_EQ(kit->sizeScale, 1.5f);
    EXPECT_FLOAT_EQ(kit->opacity, 0.75f);
    EXPECT_TRUE(kit->leftHanded);
    EXPECT_FLOAT_EQ(game::SoundManager::Instance->audioSourceBg->volume, 0.f);
    // Every progress key as it was.
    for (const auto& [key, value] : progress) EXPECT_EQ(prefs.All().at(key), value) << key;
    // The loop above finds progress keys that changed or vanished; this one finds added keys that
    // lack the settings_ prefix.
    for (const auto& [key, value] : prefs.All())
        EXPECT_TRUE(progress.count(key) || key.rfind("settings_", 0) == 0) << key;

    // Kept: the next screen reads them back and uses them.
    Click(box + "Close");
    EXPECT_FALSE(panel.panel->activeSelf());
    // Loads the title a second time, so the values have to come from the store. The controls are
    // looked up again below, as the earlier pointer belongs to the first load.
    game::SettingsPanel& again = OpenTitle();
    EXPECT_EQ(again.current().controlSize, 150);
    EXPECT_TRUE(host.FindByPath("TouchControls")->GetComponent<engine::TouchControls>()->leftHanded);
    EXPECT_FLOAT_EQ(game::SoundManager::Instance->audioSourceBg->volume, 0.f);
}

TEST_F(Settings, MovingTheControlsKeepsWhereThePlayerPutThem) {
    game::SettingsPanel& panel = OpenTitle();
    auto* kit = host.FindByPath("TouchControls")->GetComponent<engine::TouchControls>();
    // Fixes the screen size that the fractions below are worked out from.
    host.input().SetScreenSize(960, 540);
    ASSERT_FALSE(kit->enabled());  // the title shows no controls
    Click("Canvas/SettingsButton");
    Click("SettingsPanel/Panel/Box/Move");
    EXPECT_TRUE(panel.moving());
    EXPECT_TRUE(kit->enabled() && kit->editMode);
    EXPECT_FALSE(panel.panel->activeSelf());
    EXPECT_TRUE(panel.moveHint->activeSelf());

    // Taken before the drag, and used again at the end as the place Reset has to restore.
    const engine::Vec2 from = kit->ButtonCentre(0);
    const engine::Vec2 to = from + engine::Vec2{-40, 60};
    // Press, move and release each get a frame of their own and share finger id 1, so they form
    // one drag.
    host.input().QueueFingerDown(1, from);
    host.Frame(1 / 60.f);
    host.input().QueueFingerMove(1, to);
    host.Frame(1 / 60.f);
    host.input().QueueFingerUp(1, to);
    host.Frame(1 / 60.f);
    Click("SettingsPanel/MoveHint/Done");
    EXPECT_FALSE(panel.moving());
    EXPECT_FALSE(kit->enabled() || kit->editMode);
    EXPECT_TRUE(panel.panel->activeSelf());  // back on the settings
    const PlayerSettings kept = PlayerSettings::Read(prefs);
    // Places are kept as fractions of the screen: the drag of -40, 60 shifts them by about -0.042
    // and 0.111. The tolerance of 0.001 is just under one pixel of the width.
    EXPECT_NEAR(kept.jumpPlace.x, to.x / 960, 0.001);
    EXPECT_NEAR(kept.jumpPlace.y, to.y / 540, 0.001);
    // A negative x marks a control that has no place of its own.
    EXPECT_LT(kept.stickPlace.x, 0);  // the stick was not moved

    // Reset puts both back in their corners.
    Click("SettingsPanel/Panel/Box/Move");
    Click("SettingsPanel/MoveHint/Reset");
    Click("SettingsPanel/MoveHint/Done");
    EXPECT_EQ(prefs.GetString("settings_jump_place"), "");
    // The drag moved x by 40, so a match within 0.01 shows that the button really went back.
    EXPECT_NEAR(kit->ButtonCentre(0).x, from.x, 0.01);
}

}  // namespace
