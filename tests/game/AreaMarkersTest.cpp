/*
 * Turns two marker objects into a pair of bounds through game::TakeAreaMarkers and checks with
 * game::BoundsInForce when such a pair counts. The fixture loads both markers afresh for each test
 * and holds them by Ref, so a test can see one go through its reference as well as through a path
 * lookup.
 */
#include "game/hazards/AreaMarkers.h"

#include <gtest/gtest.h>

#include "tests/engine/EngineTestSupport.h"

namespace {

class AreaMarkersTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Load(R"([ { "name": "areaA", "position": [-2, 3, 0] },
                  { "name": "areaB", "position": [5, -1.5, 0] } ])");
        a = E().FindByPath("areaA");
        b = E().FindByPath("areaB");
    }
    engine::Ref<engine::GameObject> a, b;
};

TEST_F(AreaMarkersTest, BothMarkersGiveTheirCoordinateAndAreDestroyed) {
    auto r = game::TakeAreaMarkers(a, b, game::MarkerAxis::X);
    ASSERT_TRUE(r.has_value());
    EXPECT_FLOAT_EQ(r->fromA, -2);
    EXPECT_FLOAT_EQ(r->fromB, 5);
    // The references already read as empty before a frame has run; the path lookups follow one
    // frame later.
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    Frames(1);
    EXPECT_EQ(E().FindByPath("areaA"), nullptr);
    EXPECT_EQ(E().FindByPath("areaB"), nullptr);
}

TEST_F(AreaMarkersTest, TheYAxisReadsHeights) {
    auto r = game::TakeAreaMarkers(a, b, game::MarkerAxis::Y);
    ASSERT_TRUE(r.has_value());
    EXPECT_FLOAT_EQ(r->fromA, 3);
    EXPECT_FLOAT_EQ(r->fromB, -1.5f);
}

TEST_F(AreaMarkersTest, OneMissingMarkerGivesNoBoundsAndKeepsTheOther) {
    engine::Ref<engine::GameObject> none;
    EXPECT_FALSE(game::TakeAreaMarkers(a, none, game::MarkerAxis::X).has_value());
    EXPECT_FALSE(game::TakeAreaMarkers(none, b, game::MarkerAxis::X).has_value());
    Frames(1);
    EXPECT_NE(E().FindByPath("areaA"), nullptr);
    EXPECT_NE(E().FindByPath("areaB"), nullptr);
    EXPECT_TRUE(a);
}

TEST(AreaBounds, AZeroBoundMeansNoBounds) {
    struct Case {
        float first, second;
        bool inForce;
    };
    // A zero in either place switches the bounds off, while order does not matter: 0.01 and -0.01
    // are in force though the first is larger.
    for (const Case& c : {Case{-2, 5, true}, Case{0, 5, false}, Case{-2, 0, false}, Case{0, 0, false},
                          Case{0.01f, -0.01f, true}})
        EXPECT_EQ(game::BoundsInForce(c.first, c.second), c.inForce) << c.first << ", " << c.second;
}

}  // namespace
