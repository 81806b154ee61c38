// Maps drawn in Tiled: each tile layer a named child with a tile grid and its layer properties,
// walking strips laid along open faces, and errors that name the scene, the map and the layer.
#include "engine/media/TiledMap.h"

#include "engine/media/Tilemap.h"
#include "engine/physics/Physics.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

// Loads small fixture maps through a one-object scene and checks the objects and components that
// come out. LoadMap writes the scene around a map's path; LoadError does the same but hands back
// the message of a content error, or an empty string when the map loads. The strip tests look at
// the same geometry from two sides: the collider's bounds in the world, and the bare runs computed
// from rows of text.
class TiledMapTest : public enginetest::EngineTest {
protected:
    std::filesystem::path ContentDir() const override { return enginetest::FixtureContent(); }
    void LoadMap(const std::string& map) {
        // The path goes into the JSON as it is, so it must hold no quotes or backslashes. The
        // origin is away from zero so that a lost offset shows up in the tests.
        Load(R"([{"name": "Grid", "components": [{"type": "TiledMap", "map": ")" + map +
             R"(", "origin": [-2, 1]}]}])");
    }
    std::string LoadError(const std::string& map) {
        try {
            // Only ContentError is caught; any other exception escapes and fails the test.
            LoadMap(map);
        } catch (const engine::ContentError& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(TiledMapTest, EachTileLayerIsANamedChildWithItsProperties) {
    LoadMap("maps/Small.tmj");
    engine::GameObject* floor = Obj("Grid/Floor");
    engine::GameObject* hidden = Obj("Grid/Hidden");
    engine::GameObject* roof = Obj("Grid/Roof");
    // Stops here if a layer is missing, because the pointers are used below.
    ASSERT_TRUE(floor && hidden && roof);
    EXPECT_EQ(Obj("Grid")->children().size(), 3u) << "the object layer is skipped";

    auto* tm = floor->GetComponent<engine::Tilemap>();
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->rows, (std::vector<std::string>{"...AA", "BB.BB", "BB.BB"}));
    // Letters belong to one layer's grid: each Tilemap has its own table from letter to sprite.
    EXPECT_EQ(tm->tiles.at("A").name, "sprites/dot#b");
    EXPECT_EQ(tm->tiles.at("B").name, "sprites/dot");
    EXPECT_FLOAT_EQ(tm->origin.x, -2);
    EXPECT_FLOAT_EQ(tm->origin.y, 1);
    EXPECT_TRUE(floor->activeSelf());
    EXPECT_EQ(floor->layer, E().LayerIndex("Ground"));
    auto* col = floor->GetComponent<engine::TilemapCollider2D>();
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->strips, "top");
    EXPECT_FLOAT_EQ(col->friction, 0);
    EXPECT_FLOAT_EQ(col->stripFriction, 0.4f);

    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->tag, "Jingji");
    EXPECT_EQ(hidden->layer, E().LayerIndex("Trap"));
    EXPECT_EQ(hidden->GetComponent<engine::TilemapCollider2D>(), nullptr);
    EXPECT_FLOAT_EQ(hidden->transform().localPosition().x, 0.5f) << "8 px of 16 is half a unit";
    EXPECT_FLOAT_EQ(hidden->transform().localPosition().y, 0.5f) << "Tiled's y grows downward";
    EXPECT_EQ(hidden->GetComponent<engine::Tilemap>()->tiles.at("A").name, "sprites/dot#b")
        << "a tileset kept inside the map";

    auto* roofTiles = roof->GetComponent<engine::Tilemap>();
    EXPECT_EQ(roofTiles->rows[0], "AA...") << "flip bits are dropped";
    EXPECT_EQ(roof->GetComponent<engine::TilemapCollider2D>()->strips, "bottom");
    EXPECT_FLOAT_EQ(roof->GetComponent<engine::TilemapCollider2D>()->stripFriction, 0.7f);
}

TEST_F(TiledMapTest, TheColliderLaysStripsAboveTheTopsAtTheMapsPlace) {
    LoadMap("maps/Small.tmj");
    Frames(1);
    auto* col = Obj("Grid/Floor")->GetComponent<engine::TilemapCollider2D>();
    engine::Vec2 mn, mx;
    // The grid is 5 wide and 3 high with tiles of one unit, so from (-2, 1) it reaches (3, 4).
    ASSERT_TRUE(col->Bounds(mn, mx));
    EXPECT_NEAR(mn.x, -2, 1e-4);
    EXPECT_NEAR(mn.y, 1, 1e-4);
    EXPECT_NEAR(mx.x, 3, 1e-4);
    EXPECT_NEAR(mx.y, 4.02, 1e-4) << "the strip on the highest top, 0.02 above it";
    // The roof's tiles are in the top row, from y 3 to 4, so its strip lies at 3 - 0.02.
    Obj("Grid/Roof")->GetComponent<engine::TilemapCollider2D>()->Bounds(mn, mx);
    EXPECT_NEAR(mn.y, 2.98, 1e-4) << "a ceiling's strip hangs 0.02 below its tiles";
}

TEST(TileStrips, OneRunPerOpenFaceOnTheChosenSide) {
    using R = std::vector<std::pair<engine::Vec2, engine::Vec2>>;
    struct Case {
        std::vector<std::string> rows;
        int side;
        R runs;
    };
    // Side 1 asks for top faces and -1 for bottom ones. Rows are listed from the top, but y counts
    // up from the bottom row, so in a two-row grid the first row's tops are at y 2. A face
    // touching another tile is not open: the two-row block yields one bottom run, at y 0.
    const Case cases[] = {
        {{"###"}, 1, {{{0, 1}, {3, 1}}}},
        {{"###"}, -1, {{{0, 0}, {3, 0}}}},
        {{"..#", "###"}, 1, {{{2, 2}, {3, 2}}, {{0, 1}, {2, 1}}}},  // a step: the lower top stops at the riser
        {{"#.#"}, 1, {{{0, 1}, {1, 1}}, {{2, 1}, {3, 1}}}},            // a gap splits the run
        {{"##", "##"}, -1, {{{0, 0}, {2, 0}}}},
        {{"..."}, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::TilemapCollider2D::StripRuns(c.rows, c.side), c.runs) << c.rows[0] << " side " << c.side;
}

TEST_F(TiledMapTest, ErrorsNameTheMapTheLayerAndWhatIsWrong) {
    struct Case {
        std::string map;
        std::vector<std::string> parts;
    };
    // Each part is searched for by itself, so the wording between the parts may change without
    // breaking the test.
    const Case cases[] = {
        {"maps/Missing.tmj", {"Fixture.json", "object \"Grid\"", "maps/Missing.tmj", "map file not found"}},
        {"maps/Base64.tmj", {"Fixture.json", "layer \"Packed\"", "CSV"}},
        {"maps/NoSprite.tmj", {"layer \"Floor\"", "tile 7 names no \"sprite\""}},
    };
    for (const Case& c : cases) {
        std::string message = LoadError(c.map);
        // An empty message means that the map loaded, so there is nothing to search.
        ASSERT_FALSE(message.empty()) << c.map << " loads, but should not";
        for (const std::string& part : c.parts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

}  // namespace
