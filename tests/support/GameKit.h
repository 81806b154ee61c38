// GameKit: the shared base of game tests, hazards above all. How to use it:
//
//   class SnakeTest : public gamekit::GameKit {};
//   TEST_F(SnakeTest, ResetTakesTheLayoutPosition) {
//       UseOwnContent();                                    // a private content/ (else the game's)
//       WriteLayout("Student", {gamekit::Layout("snake", 4, 1, "0")});
//       WriteCheckpoint(1, "NodeOne");                      // data/LevelOne.json
//       SetChapter(1);                                      // "level_num"
//       gamekit::Scene s;
//       s.Add(gamekit::Player({0, 0}));                    // tag "Player", dynamic body, circle
//       s.Add(gamekit::LayoutManagerOf(1));                // JsonManager
//       s.Add(gamekit::Body("snake", "MonsterOne", {8, 0}, {{"type", "Snake"}}));
//       Load(s);                                            // loads and runs one frame
//       ...
//   }
//   // A contact row: an object tagged `tag` put on the player, then physics steps.
//   engine::GameObject* o = TouchPlayer("Huoyan", /*trigger=*/true);
//
// Game types are registered once per process; each test gets its own data folder (and content
// folder when UseOwnContent is called), a fresh engine and a quiet log. Objects are built as
// scene entries (JSON) so the host makes their bodies and colliders exactly as from content.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/data/Files.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/Student.h"
#include "tests/engine/DataTestSupport.h"

namespace gamekit {

using engine::Json;
using engine::Vec2;
using engine::Vec3;

// ---- scene entries ----

struct BodyOptions {
    const char* bodyType = "Dynamic";  // "Dynamic", "Kinematic", "Static"
    float gravityScale = 0;            // floating by default: contacts come from placement
    const char* layer = "Default";
};

// An object with a rigidbody and a 1x1 solid box, plus `components` (each a JSON object).
inline Json Body(const std::string& name, const std::string& tag, Vec2 at,
                 std::initializer_list<Json> components = {}, BodyOptions o = {}) {
    Json e = {{"name", name}, {"tag", tag}, {"layer", o.layer}, {"position", {at.x, at.y, 0}}};
    Json c = Json::array();
    c.push_back({{"type", "Rigidbody2D"}, {"bodyType", o.bodyType}, {"gravityScale", o.gravityScale},
                 {"freezeRotation", true}});
    c.push_back({{"type", "BoxCollider2D"}, {"size", {1, 1}}});
    for (const Json& x : components) c.push_back(x);
    e["components"] = c;
    return e;
}
// An object with only a trigger collider (a box of `size`, or a circle when radius > 0).
inline Json Trigger(const std::string& name, const std::string& tag, Vec2 at, Vec2 size = {1, 1}, float radius = 0,
                    std::initializer_list<Json> components = {}) {
    Json collider = radius > 0 ? Json{{"type", "CircleCollider2D"}, {"radius", radius}, {"isTrigger", true}}
                               : Json{{"type", "BoxCollider2D"}, {"size", {size.x, size.y}}, {"isTrigger", true}};
    Json c = Json::array({collider});
    for (const Json& x : components) c.push_back(x);
    return {{"name", name}, {"tag", tag}, {"position", {at.x, at.y, 0}}, {"components", c}};
}
// A plain player: tag "Player", name "Player", a floating dynamic body and a circle of 0.45.
inline Json Player(Vec2 at, std::initializer_list<Json> components = {}) {
    Json c = Json::array({Json{{"type", "Rigidbody2D"}, {"gravityScale", 0}, {"freezeRotation", true}},
                          Json{{"type", "CircleCollider2D"}, {"radius", 0.45}}});
    for (const Json& x : components) c.push_back(x);
    return {{"name", "Player"}, {"tag", "Player"}, {"position", {at.x, at.y, 0}}, {"components", c}};
}
// The layout manager of chapter 1..4 on an object named after its type.
inline Json LayoutManagerOf(int chapter) {
    const std::string type(game::Chapter(chapter)->layoutManager);
    return {{"name", type}, {"components", Json::array({Json{{"type", type}}})}};
}
// The panel manager of chapter 1..4 on an object named after its type.
inline Json PanelManagerOf(int chapter) {
    const std::string type(game::Chapter(chapter)->panelManager);
    return {{"name", type}, {"components", Json::array({Json{{"type", type}}})}};
}

// A scene under construction.
struct Scene {
    Json objects = Json::array();
    Scene& Add(Json entry) {
        objects.push_back(std::move(entry));
        return *this;
    }
};

// ---- records ----

// A layout record: name, start position and direction ("0" left, else right; nullptr unset).
inline game::Student Layout(const char* name, float x, float y, const char* direction = nullptr, float z = 0) {
    game::Student s;
    s.name = name;
    s.x = x;
    s.y = y;
    s.z = z;
    if (direction) s.direction = direction;
    return s;
}
inline std::string LayoutText(const std::vector<game::Student>& records) {
    std::string out = "[";
    for (size_t i = 0; i < records.size(); ++i) out += (i ? "," : "") + engine::ToJson(records[i]);
    return out + "]";
}

// ---- the fixture ----

class GameKit : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        NewEngine();
    }
    void TearDown() override { engine_.reset(); }

    // From now on the engine reads a private content folder (made on first call, with the
    // game's project settings) instead of the game's content/; restarts the engine.
    void UseOwnContent() {
        if (ownContent_) return;
        ownContent_ = true;
        std::filesystem::create_directories(ContentDir());
        std::filesystem::copy_file(GameContent() / "project.json", ContentDir() / "project.json",
                                   std::filesystem::copy_options::overwrite_existing);
        NewEngine();
    }
    // A fresh engine on this test's folders (drops the scene and every object).
    void NewEngine() {
        engine_.reset();
        engine::EngineConfig cfg;
        cfg.dataDir = DataDir();
        if (ownContent_) cfg.contentDir = ContentDir();
        engine_ = std::make_unique<engine::Engine>(cfg);
    }

    engine::Engine& E() { return *engine_; }
    std::filesystem::path DataDir() const { return dir_.Path() / "data"; }
    std::filesystem::path ContentDir() const { return dir_.Path() / "content"; }
    static std::filesystem::path GameContent() { return engine::Resources::FindDefaultRoot({}); }

    // "level_num".
    void SetChapter(int chapter) { E().prefs().SetInt(game::keys::kLevelNum, chapter); }
    // The chapter's checkpoint file holding the record {type, node, tag, x, y, z}, written as the
    // game writes it (compact, atomically) but without its log lines.
    void WriteCheckpoint(int chapter, const char* node, Vec3 at = {}, const char* tag = nullptr) {
        const game::ChapterInfo* c = game::Chapter(chapter);
        game::GuanKaBean b;
        b.type = std::string(c->levelName);
        b.name = node;
        b.tag = tag ? std::string(tag) : std::string(c->tag);
        b.x = at.x;
        b.y = at.y;
        b.z = at.z;
        WriteDataFile(std::string(c->checkpointFile), engine::ToJson(b));
    }
    void WriteDataFile(const std::string& fileName, const std::string& text) {
        std::filesystem::create_directories(DataDir());
        ASSERT_EQ(engine::WriteFileAtomic(DataDir() / fileName, text), "");
    }
    // A layout asset `name` (NAME.json in the private content folder; calls UseOwnContent).
    void WriteLayout(const std::string& name, const std::vector<game::Student>& records) {
        WriteAsset(name, LayoutText(records));
    }
    void WriteAsset(const std::string& name, const std::string& text) {
        UseOwnContent();
        const auto file = ContentDir() / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        ASSERT_EQ(engine::WriteFileAtomic(file, text), "");
    }

    // Loads the scene and runs one frame (creation, start).
    void Load(const Scene& s, const std::string& name = "Fixture") {
        E().LoadSceneFromJson(Json{{"objects", s.objects}}, name, name + ".json");
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) E().Frame(kDt);
    }
    // A contact row: puts a new 1x1 static object tagged `tag` (a trigger when `trigger`) on the
    // object tagged "Player" and runs `frames` frames so the physics reports the contact.
    engine::GameObject* TouchPlayer(const std::string& tag, bool trigger, int frames = 2,
                                    const std::string& name = "other") {
        engine::GameObject* player = E().FindWithTag("Player");
        EXPECT_NE(player, nullptr) << "no object tagged Player";
        if (!player) return nullptr;
        engine::GameObject* o = E().CreateObject(name);
        o->tag = tag;
        o->transform().SetPosition(player->transform().position());
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->isTrigger = trigger;
        box->Rebuild();  // the fixture was made as the component was added
        Frames(frames);
        return o;
    }

    static constexpr float kDt = 1.f / 60.f;

    datatest::TempFolder dir_;
    datatest::QuietLog quiet_;
    bool ownContent_ = false;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace gamekit
