// The content checker: the shipped chapters break no rule beyond the list of parts not built yet,
// and each family of rules catches a small broken panel with the scene, the path and the rule.
#include "tools/checker/ContentCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/GameTypes.h"

namespace {

// Parts of the chapters the chapter builders have still to place: each entry is one finding
// ("where|path|rule") the shipped content may still show. Remove an entry once it is built.
const std::set<std::string> kNotBuiltYet = {
};

// The shipped content is held to the list in both directions: a finding that is not listed fails,
// and so does a listed entry that no longer turns up. While the list is empty, any finding in a
// chapter fails the test.
TEST(ContentCheck, ShippedChaptersBreakNoRuleButTheUnbuiltParts) {
    game::RegisterGameTypes();
    datatest::TempFolder dir;
    // Collects the keys over all four chapters, because the check for stale entries below can
    // judge an entry only once every chapter has been read.
    std::set<std::string> seen;
    for (int chapter = 1; chapter <= 4; ++chapter)
        for (const check::Finding& f : check::CheckChapter(TRAPLINE_CONTENT_DIR, dir.Path(), chapter)) {
            // The detail text is left out of the key, so rewording a message does not invalidate
            // an entry. Two findings that share place, path and rule also count as one entry.
            std::string key = f.where + "|" + f.path + "|" + f.rule;
            seen.insert(key);
            EXPECT_TRUE(kNotBuiltYet.contains(key)) << f.Text();
        }
    // Result panels get no allowance: their findings are not looked up in the list and do not
    // enter `seen`, so an entry added for one would be reported as stale.
    for (const check::Finding& f : check::CheckResultPanels(TRAPLINE_CONTENT_DIR, dir.Path()))
        ADD_FAILURE() << f.Text();
    // Runs after the chapter loop, when `seen` is complete. An entry missing from it describes
    // something that no longer breaks its rule, and leaving it in would hide a later relapse.
    for (const std::string& k : kNotBuiltYet)
        EXPECT_TRUE(seen.contains(k)) << k << " holds now: remove it from the list of unbuilt parts";
}

// Stand-ins for hazard classes this build may not have yet; the real ones take the same fields.
class MarkerOwner : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<MarkerOwner>& b) {
        // These strings are the names the panels' JSON uses: "areaA" and "areaB" as component
        // keys, "ResetState" as the method in an event list. Renaming one here means renaming it
        // in the test texts too.
        b.Field("areaA", &MarkerOwner::areaA).Field("areaB", &MarkerOwner::areaB).Op("ResetState", &MarkerOwner::ResetState);
    }
    // The panels give these as object paths such as "PlayingOne/top". A marker left out of the
    // JSON is how the tests show a missing one.
    engine::Ref<engine::GameObject> areaA, areaB;
    // Empty because the tests only name it in event lists and look at findings; none of them
    // expects a call to have an effect.
    void ResetState() {}
};

// Gives each test its own engine and temporary folder. A test usually builds a small broken panel
// with Panel, then narrows the findings to one rule with Of, so that findings of other rules in
// the same panel do not disturb it.
class CheckFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        for (const char* type : {"Bee", "Zhu"})
            if (!engine::TypeRegistry::Get().Find(type)) engine::TypeRegistry::Get().Add<MarkerOwner>(type);
        engine::EngineConfig cfg;
        cfg.dataDir = dir_.Path() / "data";
        // Points the engine at the checker's own small content instead of the shipped chapters.
        // The layout records that some expectations quote, such as the boar at (12, 1, 0), appear
        // in no panel text here, so editing that folder can change results.
        cfg.contentDir = std::filesystem::path(TRAPLINE_TEST_FIXTURES) / "checker";
        // Created after the registration above, since the scenes loaded later name their
        // components by type.
        e_ = std::make_unique<engine::Engine>(cfg);
    }
    // Loads `children` under a panel "PlayingOne" (or chapter `chapter`'s panel) and checks it.
    std::vector<check::Finding> Panel(const std::string& children, int chapter = 1) {
        // Indexed by chapter - 1, so `chapter` must be 1 to 4; for example 4 picks "PlayingFour".
        // Expected paths in a test must start with the matching name.
        const char* panels[] = {"PlayingOne", "PlayingTwo", "PlayingThree", "PlayingFour"};
        std::string panel = panels[chapter - 1];
        // `children` is pasted between the brackets of a JSON array, so it must be a
        // comma-separated run of objects without brackets of its own. This is why additions to
        // kGroups start with a comma.
        e_->LoadSceneFromJson(engine::Json::parse(R"([{"name": ")" + panel + R"(", "children": [)" + children + "]}]"),
                              "Fixture", "Fixture.json");
        return check::CheckPanel(*e_, chapter, e_->FindByPath(panel), "Fixture");
    }
    // The findings of rule `rule`, as "path: detail".
    static std::vector<std::string> Of(const std::vector<check::Finding>& fs, const std::string& rule) {
        // Keeps the checker's order, and the tests compare whole lists, so a reordered, extra or
        // missing finding of the rule fails them.
        std::vector<std::string> out;
        for (const auto& f : fs)
            if (f.rule == rule) out.push_back(f.path + ": " + f.detail);
        return out;
    }
    // Declared before the engine so that it is destroyed after it: members go in reverse order,
    // and the engine's data folder lies inside this one.
    datatest::TempFolder dir_;
    std::unique_ptr<engine::Engine> e_;
};

// The reset groups chapter one's code looks up, so the other rules can be read on their own.
const std::string kGroups = R"(
  {"name": "Map", "children": [
    {"name": "ResetObject", "components": [{"type": "ResetObject"}]},
    {"name": "ResetObjectTwo", "components": [{"type": "ResetObject"}]},
    {"name": "ResetObjectThree", "components": [{"type": "ResetObject"}]}]},
  {"name": "MapManager", "tag": "MapManager"})";

TEST_F(CheckFixture, PivotsSitWellInsideTheirWindows) {
    struct Case {
        float x;
        bool broken;
    };
    // Covers the window 53..54 from both sides. The middle passes; both edges fail, and so do
    // 53.05, just inside, and 52.9, just outside, because a pivot that close to an edge is not
    // clearly in or out. At 60 the flag is far from the window and is left alone.
    const Case cases[] = {{53.5f, false}, {53, true}, {54, true}, {53.05f, true}, {52.9f, true}, {60, false}};
    for (const Case& c : cases) {
        // std::to_string writes six decimals, so 53.05f reaches the JSON as 53.049999. That is
        // harmless here because no case depends on an exact distance from the edge.
        auto f = Panel(kGroups + R"(, {"name": "Flag", "position": [)" + std::to_string(c.x) +
                       R"(, 0, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "RedFlag"}]})");
        auto w = Of(f, "window-pivot");
        EXPECT_EQ(w.size(), c.broken ? 1u : 0u) << "flag at " << c.x;
        // The size expectation above does not stop the test when it fails, so the emptiness check
        // keeps w[0] and f[0] from being read out of an empty list.
        if (c.broken && !w.empty()) {
            EXPECT_EQ(f[0].where, "Fixture");
            // Only fragments are matched, which leaves the printed form of the flag's x free to
            // change.
            EXPECT_NE(w[0].find("PlayingOne/Flag: the flag at x "), std::string::npos) << w[0];
            EXPECT_NE(w[0].find("53..54"), std::string::npos) << w[0];
        }
    }
}

TEST_F(CheckFixture, CodePathsArePresentWithTheirAuthoredState) {
    // Spells out the groups instead of using kGroups, because they are what is broken here:
    // ResetObjectTwo is inactive, its brickOne is active, and ResetObjectThree is absent.
    auto f = Panel(R"({"name": "Map", "children": [
        {"name": "ResetObject", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectTwo", "active": false, "components": [{"type": "ResetObject"}],
         "children": [{"name": "brickOne", "active": true}]}]},
      {"name": "MapManager"})");
    auto p = Of(f, "code-path");
    // Looks for one exact line and ignores the rest, so the checker may report further code paths
    // that this small panel lacks without failing the test.
    auto has = [&](const std::string& s) { return std::find(p.begin(), p.end(), s) != p.end(); };
    EXPECT_TRUE(has("PlayingOne/Map/ResetObjectTwo: must be authored active"));
    EXPECT_TRUE(has("PlayingOne/Map/ResetObjectThree: missing: the code looks this path up"));
    EXPECT_TRUE(has("PlayingOne/Map/ResetObjectTwo/brickOne: must be authored inactive"));
    // The counterpart to the failures above: ResetObject is present and active, so the rule must
    // stay quiet about it.
    EXPECT_FALSE(has("PlayingOne/Map/ResetObject: must be authored active"));
}

TEST_F(CheckFixture, TagsHaveTheColliderKindTheirReactionNeedsInTheirChapters) {
    // The same tag can need opposite colliders depending on where it stands: "Jingji" at x 88.5
    // must be a trigger, while at x 0 it must be solid. So "grass" and "thorn" both fail, with
    // opposite colliders, and "fine" passes with the same solid collider that fails for "grass".
    auto f = Panel(kGroups + R"(,
      {"name": "zone", "tag": "EmptyArea", "position": [30, 0, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "grass", "tag": "Jingji", "position": [88.5, 0, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "thorn", "tag": "Jingji", "components": [{"type": "BoxCollider2D", "isTrigger": true}]},
      {"name": "dog", "tag": "Doghut", "components": [{"type": "BoxCollider2D"}]},
      {"name": "fine", "tag": "Jingji", "components": [{"type": "BoxCollider2D"}]})");
    EXPECT_EQ(Of(f, "tag-collider"), (std::vector<std::string>{
        "PlayingOne/zone: tag \"EmptyArea\" needs trigger colliders only",
        "PlayingOne/grass: tag \"Jingji\" needs trigger colliders only",
        "PlayingOne/thorn: tag \"Jingji\" needs a solid collider (its reaction is a collision entry)",
        "PlayingOne/dog: tag \"Doghut\" does nothing in this chapter",
    }));
}

TEST_F(CheckFixture, LayoutRecordsMatchTheAuthoredPositionsOfWhatTheResetsMove) {
    // One monster for each outcome: the pig agrees with its record, the boar differs in y alone (2
    // authored, 1 recorded), and the sow has no record. The event list names all three as targets,
    // which ties them to the reset.
    auto f = Panel(R"({"name": "Map", "children": [
        {"name": "ResetObject", "components": [{"type": "ResetObject", "OnResetHandler": [
            {"target": "PlayingOne/Map/ResetObject/pig", "component": "Zhu", "method": "ResetState"},
            {"target": "PlayingOne/Map/ResetObject/boar", "component": "Zhu", "method": "ResetState"},
            {"target": "PlayingOne/Map/ResetObject/sow", "component": "Zhu", "method": "ResetState"}]}],
         "children": [
            {"name": "pig", "position": [10, 0, 0], "components": [{"type": "Zhu"}]},
            {"name": "boar", "position": [12, 2, 0], "components": [{"type": "Zhu"}]},
            {"name": "sow", "position": [14, 0, 0], "components": [{"type": "Zhu"}]}]},
        {"name": "ResetObjectTwo", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectThree", "components": [{"type": "ResetObject"}]}]},
      {"name": "MapManager"})");
    EXPECT_EQ(Of(f, "layout-record"), (std::vector<std::string>{
        "PlayingOne/Map/ResetObject/boar: Student puts it at (12, 1, 0) but it is authored at (12, 2, 0)",
        "PlayingOne/Map/ResetObject/sow: no record named \"sow\" in Student",
    }));
}

TEST_F(CheckFixture, LayoutsExistAndHoldEachNameOnce) {
    // Needs no panel: the check takes the engine and the chapter number and reads the layouts
    // themselves.
    auto f = check::CheckLayouts(*e_, 1);
    std::vector<std::string> got;
    // The rule is part of the text here because the findings are taken unfiltered; a finding of
    // any other rule would show up and fail the comparison.
    for (const auto& x : f) got.push_back(x.path + ": " + x.rule + ": " + x.detail);
    EXPECT_EQ(got, (std::vector<std::string>{
        "LevelOne_NodeTwo: layout-unique: two records named \"bee\"; the first one wins",
        "LevelOne_NodeThree: layout-unique: the layout is missing or not a list",
    }));
}

TEST_F(CheckFixture, MarkersComeInPairsAwayFromZeroAndBeesHaveBoth) {
    // Each monster breaks one thing: the bee lacks areaB, the pig's areaA stands at x 0, and the
    // boar has areaB without areaA. "top" stands at x 3, so it is a valid marker wherever it is
    // used.
    auto f = Panel(kGroups + R"(,
      {"name": "top", "position": [3, 2, 0]}, {"name": "origin", "position": [0, 1, 0]},
      {"name": "bee", "components": [{"type": "Bee", "areaA": "PlayingOne/top"}]},
      {"name": "pig", "components": [{"type": "Zhu", "areaA": "PlayingOne/origin", "areaB": "PlayingOne/top"}]},
      {"name": "boar", "components": [{"type": "Zhu", "areaB": "PlayingOne/top"}]})");
    // The bee also has one marker without the other, yet it appears under this rule and not under
    // "area-markers" below, so the same fault is not reported twice.
    EXPECT_EQ(Of(f, "bee-markers"), (std::vector<std::string>{"PlayingOne/bee: a bee needs both areaA (top) and areaB (bottom)"}));
    EXPECT_EQ(Of(f, "area-markers"), (std::vector<std::string>{
        "PlayingOne/pig: areaA stands at x 0, which turns the bounds off",
        "PlayingOne/boar: give both markers or neither",
    }));
}

TEST_F(CheckFixture, InChapterFourEveryMonsterTheLayoutMovesHasItsOwnName) {
    // The two pigs have the same name and therefore the same path; only their positions differ.
    // The finding's path cannot tell them apart, so whoever reads it has to look for both.
    auto f = Panel(R"({"name": "Map", "children": [
        {"name": "ResetObject", "components": [{"type": "ResetObject"}], "children": [
          {"name": "pig", "position": [3, 1, 0], "components": [{"type": "Zhu"}]},
          {"name": "pig", "position": [9, 1, 0], "components": [{"type": "Zhu"}]}]}]},
      {"name": "MapManager"})", 4);
    EXPECT_EQ(Of(f, "unique-name"), (std::vector<std::string>{
        "PlayingFour/Map/ResetObject/pig: a second Zhu named \"pig\"; the chapter's one layout finds the first"}));
}

TEST_F(CheckFixture, TheContainerIsUniqueAndEmptyAndNoCannonZoneInChapterOne) {
    // The first MapManager sits inside Map, ahead of the one directly under the panel. The later
    // one is reported as the duplicate, and it is also the one whose child "coin" breaks the
    // empty-container rule.
    auto f = Panel(R"({"name": "Map", "children": [
        {"name": "ResetObject", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectTwo", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectThree", "components": [{"type": "ResetObject"}]},
        {"name": "MapManager"}]},
      {"name": "zone", "tag": "EmptyArea", "position": [87.5, 0, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true}]},
      {"name": "MapManager", "children": [{"name": "coin"}]})");
    EXPECT_EQ(Of(f, "unique-name"), (std::vector<std::string>{
        "PlayingOne/MapManager: a second object named \"MapManager\"; blocks find the first by name"}));
    EXPECT_EQ(Of(f, "map-manager-empty"), (std::vector<std::string>{
        "PlayingOne/MapManager: authored children under the container are destroyed on every respawn"}));
    // The zone stands at 87.5, inside 87..88. Its collider is a trigger, so what is wrong is its
    // place in this chapter and not its collider.
    EXPECT_EQ(Of(f, "no-cannon-zone"), (std::vector<std::string>{
        "PlayingOne/zone: an EmptyArea at 87..88 fires the chapter-two cannonball here"}));
}

TEST_F(CheckFixture, SprungTrapsArePutBackByAResetGroup) {
    // A wall the group resets, a wall in the group it forgets, a wall outside every group that a
    // zone lets go, and one outside every group that nothing sets off (left alone).
    auto f = Panel(R"({"name": "Map", "children": [
        {"name": "ResetObject", "components": [{"type": "ResetObject", "OnResetHandler": [
            {"target": "PlayingOne/Map/ResetObject/kept", "component": "FallWall", "method": "ResetStatus"},
            {"target": "PlayingOne/Map/ResetObject/forgotten", "component": "FallWall", "method": "Falling"}]}],
         "children": [
            {"name": "kept", "components": [{"type": "FallWall"}]},
            {"name": "forgotten", "components": [{"type": "FallWall"}]}]},
        {"name": "ResetObjectTwo", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectThree", "components": [{"type": "ResetObject"}]},
        {"name": "loose", "components": [{"type": "FallWall"}]},
        {"name": "scenery", "components": [{"type": "FallWall"}]},
        {"name": "zone", "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "PlayerTrigger", "onPlayerEnter": [
            {"target": "PlayingOne/Map/loose", "component": "FallWall", "method": "Falling"},
            {"target": "PlayingOne/Map/ResetObject/kept", "component": "FallWall", "method": "Falling"}]}]}]},
      {"name": "MapManager"})");
    // Being a target of the group's list is not enough: "forgotten" is listed, but with Falling,
    // so nothing restores it. "kept" passes although the zone also sets it off, because the list
    // calls its ResetStatus.
    EXPECT_EQ(Of(f, "trap-reset"), (std::vector<std::string>{
        "PlayingOne/Map/ResetObject/forgotten: no reset group's event list calls its FallWall.ResetStatus: a respawn would find it as the player left it",
        "PlayingOne/Map/loose: no reset group's event list calls its FallWall.ResetStatus: a respawn would find it as the player left it",
    }));
}

// Floors from x 0 to 4 and 6 to 10 (a gap 4..6), then `extra`.
std::string Floors(const std::string& extra) {
    // One character is one unit of floor starting at x 0: columns 0 to 3 are solid, 4 and 5 are
    // empty, 6 to 9 are solid. That gives the gap 4..6 that the messages name. `extra` must be
    // empty or start with a comma.
    return kGroups + R"(,
      {"name": "Floor", "layer": "Ground", "position": [0, -2, 0], "components": [
        {"type": "Tilemap", "rows": ["####..####"]}, {"type": "TilemapCollider2D"}]})" + extra;
}

TEST_F(CheckFixture, EveryGapHasADeathLineAndLetsMonstersFallBelowEight) {
    // With no death line at all, the cover reported is the gap's own left edge, 4.
    EXPECT_EQ(Of(Panel(Floors("")), "death-line"), (std::vector<std::string>{
        "PlayingOne: the gap 4..6 has no \"DeathLine\" under all of it (covered up to 4)"}));
    // A pit one unit wide centred at 4.5 covers 4 to 5, so the strip from 5 to 6 is still open and
    // the message reports cover up to 5.
    EXPECT_EQ(Of(Panel(Floors(R"(, {"name": "Pit", "tag": "DeathLine", "position": [4.5, -6, 0],
        "components": [{"type": "BoxCollider2D", "size": [1, 0.5], "isTrigger": true}]})")), "death-line"),
        (std::vector<std::string>{"PlayingOne: the gap 4..6 has no \"DeathLine\" under all of it (covered up to 5)"}));
    // Two units wide at x 5, this covers the whole gap 4..6. It has no isTrigger, so it is solid,
    // and its top is at -6 + 0.25 = -5.75.
    std::string solidPit = R"(, {"name": "Pit", "tag": "DeathLine", "position": [5, -6, 0],
        "components": [{"type": "BoxCollider2D", "size": [2, 0.5]}]})";
    auto f = Panel(Floors(solidPit));
    EXPECT_TRUE(Of(f, "death-line").empty());
    // The solid pit alone is no fault: the rule matters once there is a monster that could land on
    // it.
    EXPECT_TRUE(Of(f, "monster-fall").empty()) << "no monster walks here";
    // The same pit with a pig standing over the right-hand floor (6..10). The pit's top at -5.75
    // is above -8, so the rule now applies, with no change to the pit itself.
    f = Panel(Floors(solidPit + R"(, {"name": "pig", "position": [8, -1, 0], "components": [{"type": "Zhu"}]})"));
    EXPECT_EQ(Of(f, "monster-fall"), (std::vector<std::string>{
        "PlayingOne/Pit: a solid collider with its top at y -5.75 in the gap 4..6 catches monsters above y -8, so they never leave the world"}));
}

TEST_F(CheckFixture, SwitchedPartsStandAtTheOriginAndResultPanelsSetTheirFields) {
    // Only Map is moved, yet the groups under it are reported too: they are judged by where they
    // end up in the world, and x 1 carries down to them. ResetObjectThree breaks both position and
    // scale but yields a single finding.
    auto f = Panel(R"({"name": "Map", "position": [1, 0, 0], "children": [
        {"name": "ResetObject", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectTwo", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectThree", "scale": [2, 2], "components": [{"type": "ResetObject"}]}]},
      {"name": "MapManager"})");
    EXPECT_EQ(Of(f, "origin"), (std::vector<std::string>{
        "PlayingOne/Map: must stand at (0, 0, 0), unrotated, at unit scale",
        "PlayingOne/Map/ResetObject: must stand at (0, 0, 0), unrotated, at unit scale",
        "PlayingOne/Map/ResetObjectTwo: must stand at (0, 0, 0), unrotated, at unit scale",
        "PlayingOne/Map/ResetObjectThree: must stand at (0, 0, 0), unrotated, at unit scale",
    }));
    // `replay` points at a child that exists and has a Button, so it gives no finding; `exit` and
    // `numText` are left out on purpose and must each be named.
    e_->LoadSceneFromJson(engine::Json::parse(R"([{"name": "UILose", "components": [
        {"type": "UILose", "replay": "UILose/Again"}], "children": [{"name": "Again", "components": [{"type": "Button"}]}]}])"), "Fixture", "Fixture.json");
    std::vector<std::string> got;
    for (const auto& x : check::CheckResultPanel(*e_, e_->FindByPath("UILose"), "Fixture")) got.push_back(x.Text());
    EXPECT_EQ(got, (std::vector<std::string>{"Fixture: UILose: result-panel: UILose.exit is not set",
                                             "Fixture: UILose: result-panel: UILose.numText is not set"}));
}

TEST_F(CheckFixture, SinkingPiecesStandAtTheOriginAndAResetPutsThemBack) {
    // "floor" is the correct piece. "moved" is reset but stands at y 2, and "started" stands
    // correctly but its list entry calls BeginMove, which does not count as a reset. "turned"
    // shows that rotation is accepted for these pieces, unlike the switched parts, which must be
    // unrotated.
    auto f = Panel(R"({"name": "Map", "children": [
        {"name": "ResetObject", "components": [{"type": "ResetObject", "OnResetHandler": [
            {"target": "PlayingOne/Map/ResetObject/floor", "component": "MapGone", "method": "ResetStatus"},
            {"target": "PlayingOne/Map/ResetObject/moved", "component": "MapGone", "method": "ResetStatus"},
            {"target": "PlayingOne/Map/ResetObject/turned", "component": "MapGone", "method": "ResetStatus"},
            {"target": "PlayingOne/Map/ResetObject/started", "component": "MapGone", "method": "BeginMove"}]}],
         "children": [
            {"name": "floor", "components": [{"type": "MapGone"}]},
            {"name": "moved", "position": [0, 2, 0], "components": [{"type": "MapGone"}]},
            {"name": "turned", "rotation": 180, "components": [{"type": "MapGone"}]},
            {"name": "started", "components": [{"type": "MapGone"}]}]},
        {"name": "ResetObjectTwo", "components": [{"type": "ResetObject"}]},
        {"name": "ResetObjectThree", "components": [{"type": "ResetObject"}]}]},
      {"name": "MapManager"})");
    EXPECT_EQ(Of(f, "map-piece"), (std::vector<std::string>{
        "PlayingOne/Map/ResetObject/moved: must stand at (0, 0, 0) at unit scale, where its reset puts it back",
        "PlayingOne/Map/ResetObject/started: no reset group calls its MapGone.ResetStatus, so a respawn leaves it as it is",
    }));
}

TEST_F(CheckFixture, TheSceneHoldsItsFixturesOnce) {
    // Loads whole root objects instead of a panel, since these rules count things across the
    // scene. It has two cameras without FollowPlayer, two objects tagged "Player" and no
    // JsonManager; GameRoot and UIManager are there once each and so stay out of the findings.
    e_->LoadSceneFromJson(engine::Json::parse(R"([
        {"name": "Main Camera"}, {"name": "Main Camera"},
        {"name": "A", "tag": "Player"}, {"name": "B", "tag": "Player"},
        {"name": "Root", "components": [{"type": "GameRoot"}, {"type": "UIManager"}]}])"), "Fixture", "Fixture.json");
    std::vector<std::string> got;
    for (const auto& f : check::CheckScene(*e_, 1, "Fixture")) got.push_back(f.Text());
    // The FollowPlayer line appears twice because each camera is checked by itself, while the
    // duplicate name is reported once with its count. The list is unfiltered, so a new scene rule
    // that this scene breaks has to be added here.
    EXPECT_EQ(got, (std::vector<std::string>{
        "Fixture: JsonManager: scene-fixture: the scene needs exactly one JsonManager, it has 0",
        "Fixture: Main Camera: scene-fixture: the main camera needs a FollowPlayer",
        "Fixture: Main Camera: scene-fixture: the main camera needs a FollowPlayer",
        "Fixture: Main Camera: unique-name: one root object named \"Main Camera\", found 2",
        "Fixture: Player: unique-name: one object tagged \"Player\" (found by tag), found 2",
    }));
}

}  // namespace
