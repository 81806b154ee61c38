// The falling wall, the dropping block, the sinking map piece and the shuttling board: when each
// springs, and where each section reset puts it back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/hazards/FallWall.h"
#include "game/hazards/Gobanner.h"
#include "game/hazards/HBoard.h"
#include "game/hazards/MapGone.h"
#include "tests/support/GameKit.h"

namespace {

using engine::Json;
using engine::Vec2;

// Shared by all the trap tests; the wall and the block add their own fixtures on top, while the
// map piece and the board use this one directly.
class TrapPieces : public gamekit::GameKit {
protected:
    engine::GameObject* Find(const std::string& path) { return E().FindByPath(path); }
    engine::GameObject* Player() { return E().FindWithTag("Player"); }
    template <class F>
    int FramesUntil(F done, int limit = 300) {
        // Returns how many frames ran before the condition held: 0 if it held at once, -1 if it
        // never did within the limit. The condition is tested before each frame and once more
        // after the last, so with a limit of 300 a success on the final frame gives 300, not -1.
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Frames(1);
        }
        return done() ? limit : -1;
    }
};

// ---------------------------------------------------------------- FallWall

// A wall 1 x 3 held at (5, 4) over a floor; the player floats far away.
gamekit::Scene WallScene(std::initializer_list<int> managers) {
    gamekit::Scene s;
    s.Add(gamekit::Body("Floor", "Untagged", {5, -0.5f}, {}, {.bodyType = "Static"}));
    // The wall has normal gravity and is held up only by its target joint, so removing the joint
    // is all it takes to make it fall.
    Json wall = gamekit::Body("fallwall", "wall", {5, 4},
                              {Json{{"type", "TargetJoint2D"}, {"maxForce", 5000}}, Json{{"type", "FallWall"}}},
                              {.gravityScale = 1});
    // Sets the size on the second entry of the component list, so it depends on the order in which
    // gamekit::Body builds that list.
    wall["components"][1]["size"] = {1, 3};
    s.Add({{"name", "Level"}, {"children", {wall}}});
    // Far above the wall, so nothing touches it until a test moves the player there.
    s.Add(gamekit::Player({0, 50}));
    for (int chapter : managers) s.Add(gamekit::LayoutManagerOf(chapter));
    return s;
}

class FallWallTest : public TrapPieces {
protected:
    engine::GameObject* Wall() { return Find("Level/fallwall"); }
    engine::TargetJoint2D* Joint() { return Wall()->GetComponent<engine::TargetJoint2D>(); }
};

// The delay is half a second, which is 30 frames at 60 per second. The test looks one frame before
// and one frame after that point, because at exactly 30 frames rounding could decide the result
// either way.
TEST_F(FallWallTest, ReleasedHalfASecondAfterATouchThenFalls) {
    WriteLayout("Student", {gamekit::Layout("fallwall", 5, 4)});
    WriteCheckpoint(1, "NodeOne");
    SetChapter(1);
    Load(WallScene({1}));
    Frames(30);
    EXPECT_NEAR(Wall()->transform().position().y, 4, 0.05);  // held

    // The touch: the contact is reported in the first frame's physics step.
    Player()->transform().SetPosition({5.9f, 4, 0});
    Frames(1);
    // The player leaves again after a single frame: one touch is enough to start the countdown,
    // and it runs on without further contact.
    Player()->transform().SetPosition({0, 50, 0});
    Frames(28);  // 29 frames: 0.483 s
    EXPECT_TRUE(Joint()->HasJoint());
    Frames(2);  // 31 frames: 0.517 s
    EXPECT_FALSE(Joint()->HasJoint());
    Frames(60);
    EXPECT_LT(Wall()->transform().position().y, 2);  // fell on the floor
}

TEST_F(FallWallTest, TheResetHoldsItAgainAtItsLayoutPositionOrWhereTheScenePlacedIt) {
    // Chapters one and two read their layouts; three and four hold no walls in theirs, so the
    // wall goes back to where the scene put it (5, 4) instead of staying where it fell.
    struct Case {
        int chapter;
        float x, y;
    } cases[] = {{1, 5, 4}, {2, 6, 5}, {3, 5, 4}, {4, 5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        NewEngine();
        // Chapters three and four are given wall records too, at (7, 6) and (8, 7). Ending at (5,
        // 4) in those chapters therefore shows that the reset passes over these records, not that
        // they were absent.
        WriteLayout("Student", {gamekit::Layout("fallwall", 5, 4)});
        WriteLayout("LevelTwo_NodeOne", {gamekit::Layout("fallwall", 6, 5)});
        WriteLayout("LevelThree_NodeOne", {gamekit::Layout("fallwall", 7, 6)});
        WriteLayout("LevelFour_NodeOne", {gamekit::Layout("fallwall", 8, 7)});
        WriteCheckpoint(1, "NodeOne");
        SetChapter(c.chapter);
        Load(WallScene({c.chapter}));
        // Starts the fall without a touch. Ninety frames, a second and a half, are enough for the
        // wall to drop well away from its held height, so the reset has something to undo.
        Wall()->GetComponent<game::FallWall>()->Falling();
        Frames(90);
        ASSERT_LT(Wall()->transform().position().y, 2);

        Wall()->GetComponent<game::FallWall>()->ResetStatus();
        EXPECT_TRUE(Joint()->HasJoint());
        // Being moved back is not enough: without a working joint the wall would fall again during
        // this second, and the position checks below would fail.
        Frames(60);
        const engine::Vec3 at = Wall()->transform().position();
        EXPECT_NEAR(at.x, c.x, 0.05);
        EXPECT_NEAR(at.y, c.y, 0.05);
    }
}

TEST_F(FallWallTest, WithoutARecordTheResetHoldsItWhereTheScenePlacedIt) {
    // Layout records are matched by object name, so this one does not apply to the wall, and the
    // reset falls back to the position the scene gave it.
    WriteLayout("Student", {gamekit::Layout("someone else", 1, 1)});
    WriteCheckpoint(1, "NodeOne");
    SetChapter(1);
    Load(WallScene({1}));
    Wall()->GetComponent<game::FallWall>()->Falling();
    Frames(90);
    ASSERT_LT(Wall()->transform().position().y, 2);
    Wall()->GetComponent<game::FallWall>()->ResetStatus();
    Frames(60);
    EXPECT_TRUE(Joint()->HasJoint());
    EXPECT_NEAR(Wall()->transform().position().y, 4, 0.05);
}

// ---------------------------------------------------------------- Gobanner

class GobannerTest : public TrapPieces {
protected:
    // The block hangs shown at (10, 3); the player floats at `player`.
    void LoadBlock(Vec2 player, std::initializer_list<int> managers = {}) {
        gamekit::Scene s;
        // The body is Static, so the block hangs in place despite its gravity scale of 1. Turning
        // it Dynamic is what drops it, which is why the tests read the body type to tell whether
        // it was sprung.
        s.Add({{"name", "Level"},
               {"children", {gamekit::Body("gobanner", "Gobanner", {10, 3}, {Json{{"type", "Gobanner"}}},
                                           {.bodyType = "Static", .gravityScale = 1})}}});
        s.Add(gamekit::Player(player));
        for (int chapter : managers) s.Add(gamekit::LayoutManagerOf(chapter));
        Load(s);
    }
    engine::GameObject* Block() { return Find("Level/gobanner"); }
    engine::BodyType Type() { return Block()->GetComponent<engine::Rigidbody2D>()->bodyType(); }
};

// Both conditions are needed. The limit on distance lies between 1.3 and 1.4 and is measured in a
// straight line, not by height alone: 0.78 aside and 1.04 below make sqrt(0.6084 + 1.0816) = 1.3,
// which drops the block. The same 1.3 straight above or level with it does not, as the player is
// not lower.
TEST_F(GobannerTest, DropsOnlyWhenThePlayerIsCloseAndLower) {
    struct Case {
        const char* name;
        Vec2 player;
        bool drops;
    } cases[] = {
        {"1.3 below", {10, 1.7f}, true},
        {"1.3 below and aside", {10 + 0.78f, 3 - 1.04f}, true},
        {"1.4 below", {10, 1.6f}, false},
        {"1.3 above", {10, 4.3f}, false},
        {"1.3 aside at its height", {11.3f, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        LoadBlock(c.player);
        Frames(1);
        EXPECT_EQ(Type() == engine::BodyType::Dynamic, c.drops);
    }
}

TEST_F(GobannerTest, TheResetHidesItStaticAtChapterOnesLayoutWhateverIsPlayed) {
    // The two layouts put the block at clearly different places, and chapter two is the one being
    // played. Landing at (10, 3) can then only come from chapter one's layout, picked by its
    // NodeTwo checkpoint.
    WriteLayout("LevelOne_NodeTwo", {gamekit::Layout("gobanner", 10, 3)});
    WriteLayout("LevelTwo_NodeOne", {gamekit::Layout("gobanner", 20, 9)});
    WriteCheckpoint(1, "NodeTwo");
    SetChapter(2);
    LoadBlock({10, 1.7f}, {1, 2});
    Frames(30);
    ASSERT_EQ(Type(), engine::BodyType::Dynamic);
    ASSERT_LT(Block()->transform().position().y, 2.5f);
    // Taken before the reset, so the checks that follow need no lookup by path for a block that is
    // hidden by then.
    const engine::Ref<engine::GameObject> block(Block());

    block->GetComponent<game::Gobanner>()->ResetStatus();
    EXPECT_FALSE(block->activeSelf());
    EXPECT_EQ(block->GetComponent<engine::Rigidbody2D>()->bodyType(), engine::BodyType::Static);
    // No frame has run since the reset, so the position is put back within the call itself.
    EXPECT_NEAR(block->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(block->transform().position().y, 3, 1e-4);
}

TEST_F(GobannerTest, WithoutChapterOnesManagerTheResetStillHidesAndHoldsIt) {
    SetChapter(1);
    LoadBlock({10, 1.7f});
    Frames(10);
    const engine::Ref<engine::GameObject> block(Block());
    // With no manager there is no layout to read, so the block is expected to stay at the height
    // it has fallen to, not to return to 3. The height is read just before the reset for that
    // reason.
    const float y = block->transform().position().y;
    block->GetComponent<game::Gobanner>()->ResetStatus();
    EXPECT_FALSE(block->activeSelf());
    EXPECT_EQ(block->GetComponent<engine::Rigidbody2D>()->bodyType(), engine::BodyType::Static);
    EXPECT_NEAR(block->transform().position().y, y, 1e-4);
}

// ---------------------------------------------------------------- MapGone

TEST_F(TrapPieces, ASinkingMapPieceResetMidwayIsBackStillAtTheOrigin) {
    gamekit::Scene s;
    // The piece is given no position, so it starts at the origin, the place the reset is expected
    // to return it to.
    s.Add({{"name", "Grid"}, {"children", {{{"name", "TilemapTwo"}, {"components", {{{"type", "MapGone"}}}}}}}});
    Load(s);
    engine::GameObject* piece = Find("Grid/TilemapTwo");
    auto* gone = piece->GetComponent<game::MapGone>();
    Frames(10);
    EXPECT_EQ(piece->transform().position().y, 0);  // still until started

    gone->BeginMove();
    Frames(30);  // half a second at 5 units per second
    EXPECT_NEAR(piece->transform().position().y, -2.5f, 0.1f);
    gone->ResetStatus();
    // These frames show that the reset also stops the movement. If canMove stayed set, the piece
    // would be about 2.5 units down again by now.
    Frames(30);
    EXPECT_TRUE(piece->activeSelf());
    EXPECT_EQ(piece->transform().position().y, 0);
    EXPECT_FALSE(gone->canMove);

    gone->BeginMove();
    // At 5 units per second the piece needs 1.2 seconds, or 72 frames, to sink 6 units, so 90
    // leave some room. Once past that depth it hides itself and stops.
    Frames(90);  // past y = -6
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_FALSE(gone->canMove);
    // A reset after the full fall must also show the piece again, which the reset midway did not
    // need to do.
    gone->ResetStatus();
    EXPECT_TRUE(piece->activeSelf());
    EXPECT_EQ(piece->transform().position().y, 0);
}

// ---------------------------------------------------------------- HBoard

gamekit::Scene BoardScene(float startX, float areaA, float areaB) {
    gamekit::Scene s;
    s.Add({{"name", "areaA"}, {"position", {areaA, 0, 0}}});
    s.Add({{"name", "areaB"}, {"position", {areaB, 0, 0}}});
    // A Kinematic body is not pulled by gravity, so the board's path comes from HBoard alone. The
    // two markers are given to it by object name.
    s.Add(gamekit::Body("board", "Untagged", {startX, 0},
                        {Json{{"type", "HBoard"}, {"areaA", "areaA"}, {"areaB", "areaB"}}},
                        {.bodyType = "Kinematic"}));
    return s;
}

TEST_F(TrapPieces, TheBoardTurnsOnTheFirstFrameItIsBeyondABound) {
    Load(BoardScene(13.5f, 10, 14));
    auto* board = Find("board")->GetComponent<game::HBoard>();
    // The bounds are ready as soon as the scene is loaded, before any frame. They are kept as
    // plain numbers, so the board can do without the marker objects afterwards.
    EXPECT_EQ(board->leftX, 10);
    EXPECT_EQ(board->rightX, 14);
    EXPECT_EQ(Find("areaA"), nullptr);  // the markers are gone
    // Direction 1 is right and 0 is left. Starting at 13.5, the board has only half a unit to go
    // before it passes the right bound.
    board->InitDir(1);
    board->InitDir(7);  // not a direction: unchanged
    ASSERT_EQ(board->dirId, 1);

    // Right until the frame whose update sees it beyond 14 (the body moves in the physics step,
    // before the update, and the update sets the next target only): that frame turns it.
    float x = 0;
    for (int frames = 0; frames < 120; ++frames) {
        Frames(1);
        x = Find("board")->transform().position().x;
        if (x > 14) break;
        // Reached only while the board is still at or short of 14, so a turn that comes too early
        // fails here along with the place it happened.
        ASSERT_EQ(board->dirId, 1) << "turned at x " << x;
    }
    // Tells a real crossing from a loop that simply ran out of its 120 frames.
    EXPECT_GT(x, 14);
    EXPECT_EQ(board->dirId, 0);
    EXPECT_EQ(board->dirVector.x, -1);

    // And back left to the other bound.
    ASSERT_GE(FramesUntil([&] { return board->dirId == 1; }, 300), 0);
    // The board turns only once it is past the bound, so it is a little left of 10 at the moment
    // the direction changes.
    EXPECT_LT(Find("board")->transform().position().x, 10);
}

// The left marker stands at 0, which leaves the board without bounds, even though the right marker
// is at 4. With working bounds it would turn just past 0; instead it goes from 3 to beyond -5
// within three seconds. No direction is set here, so this also shows that a board starts out going
// left.
TEST_F(TrapPieces, ABoardWithAMarkerAtZeroHasNoBoundsAndKeepsGoingLeft) {
    Load(BoardScene(3, 0, 4));
    auto* board = Find("board")->GetComponent<game::HBoard>();
    Frames(180);
    EXPECT_EQ(board->dirId, 0);
    EXPECT_LT(Find("board")->transform().position().x, -5);
}

}  // namespace
