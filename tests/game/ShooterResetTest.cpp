// The resets of knives and bees by chapter: chapters one to three take the position from the
// layout of the stored checkpoint; four brings them back where they are; an object without a
// record stays where it is.
#include <gtest/gtest.h>

#include "game/hazards/Bee.h"
#include "game/hazards/Knife.h"
#include "tests/support/GameKit.h"

namespace {

using gamekit::Vec3;

class ShooterResetTest : public gamekit::GameKit {
protected:
    // A chapter with a layout that places "knifeOne" and "beeOne", the checkpoint stored, the
    // chapter's layout manager, a spent knife and an inactive bee at x 50.
    void Setup(int chapter, bool withRecords = true) {
        UseOwnContent();
        const char* const layouts[] = {"Student", "LevelTwo_NodeOne", "LevelThree_NodeOne", "LevelFour_NodeOne"};
        const char* layout = layouts[chapter - 1];
        std::vector<game::Student> records;
        if (withRecords) records = {gamekit::Layout("knifeOne", 12, 3.5f), gamekit::Layout("beeOne", 14, 1.5f)};
        WriteLayout(layout, records);
        WriteCheckpoint(chapter, "NodeOne");
        SetChapter(chapter);
        gamekit::Scene s;
        s.Add(gamekit::LayoutManagerOf(chapter));
        s.Add({{"name", "knifeOne"}, {"position", {50, 0, 0}}, {"components", {{{"type", "Knife"}}}}});
        s.Add({{"name", "beeOne"}, {"position", {50, 0, 0}}, {"components", {{{"type", "Bee"}}}}});
        Load(s);
        knife_ = E().FindByName("knifeOne")->GetComponent<game::Knife>();
        bee_ = E().FindByName("beeOne")->GetComponent<game::Bee>();
        knife_->BeginMove();
        knife_->gameObject()->SetActive(false);
        bee_->gameObject()->SetActive(false);
    }
    game::Knife* knife_ = nullptr;
    game::Bee* bee_ = nullptr;
};

TEST_F(ShooterResetTest, SpentKnivesAndBeesComeBackAtTheLayoutPositionInChaptersOneToThree) {
    struct Case {
        int chapter;
        bool records;
        Vec3 knifeAt, beeAt;
    };
    const Case cases[] = {
        {1, true, {12, 3.5f, 0}, {14, 1.5f, 0}},
        {2, true, {12, 3.5f, 0}, {14, 1.5f, 0}},
        {1, false, {50, 0, 0}, {50, 0, 0}},
        {3, true, {12, 3.5f, 0}, {14, 1.5f, 0}},
        {4, true, {50, 0, 0}, {50, 0, 0}},  // chapter four asks no layout
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << (c.records ? "" : " without records"));
        Setup(c.chapter, c.records);
        knife_->ResetStatus();
        bee_->ResetStatus();
        EXPECT_TRUE(knife_->gameObject()->activeSelf());
        EXPECT_FALSE(knife_->canMove);
        EXPECT_EQ(knife_->transform().position(), c.knifeAt);
        EXPECT_TRUE(bee_->gameObject()->activeSelf());
        EXPECT_EQ(bee_->transform().position(), c.beeAt);
        Frames(20);
        EXPECT_EQ(knife_->transform().position(), c.knifeAt);  // hanging still
        NewEngine();
    }
}

// A bee the player set off is still active when its section is reset: it goes back to its
// layout place and heading all the same, so the section plays as it did.
TEST_F(ShooterResetTest, AReleasedBeeGoesBackToItsLayoutPlaceAndHeading) {
    for (int chapter : {1, 2}) {
        SCOPED_TRACE(chapter);
        Setup(chapter);
        bee_->gameObject()->SetActive(true);
        bee_->transform().SetPosition({14, 1.0f, 0});  // on its way down when the player died
        bee_->InitDir(1);
        bee_->ResetStatus();
        EXPECT_TRUE(bee_->gameObject()->activeSelf());
        EXPECT_EQ(bee_->transform().position(), (Vec3{14, 1.5f, 0}));
        EXPECT_EQ(bee_->heading(), 0);  // up, as at creation
        NewEngine();
    }
}

}  // namespace
