// World poses down a parent chain: asked again after each kind of change along the chain, they
// follow it (world matrices are kept between changes).
#include <functional>

#include "tests/engine/EngineTestSupport.h"

namespace {

class TransformTest : public enginetest::EngineTest {};

TEST_F(TransformTest, AWorldPositionFollowsEveryChangeAlongItsChain) {
    engine::GameObject* a = E().CreateObject("A");
    engine::GameObject* b = E().CreateObject("B", a);
    engine::GameObject* c = E().CreateObject("C", b);
    engine::GameObject* d = E().CreateObject("D");
    a->transform().SetLocalPosition({10, 0, 0});
    b->transform().SetLocalPosition({1, 0, 0});
    b->transform().SetLocalRotation(90);
    c->transform().SetLocalPosition({1, 0, 0});
    d->transform().SetLocalPosition({0, 5, 0});

    struct Step {
        const char* what;
        std::function<void()> change;
        engine::Vec2 expected;  // C's world position after it
    };
    const Step steps[] = {
        {"as built", [] {}, {11, 1}},
        {"grandparent moved", [&] { a->transform().SetLocalPosition({20, 0, 0}); }, {21, 1}},
        {"grandparent scaled", [&] { a->transform().SetLocalScale({2, 2, 1}); }, {22, 2}},
        {"parent turned", [&] { b->transform().SetLocalRotation(180); }, {20, 0}},
        {"parent moved under another", [&] { b->SetParent(d, false); }, {0, 5}},
        {"parent made a root", [&] { b->SetParent(nullptr, false); }, {0, 0}},
        {"own place changed", [&] { c->transform().SetLocalPosition({2, 0, 0}); }, {-1, 0}},
        {"parent put back, keeping its place", [&] { b->SetParent(a, true); }, {-1, 0}},
        {"grandparent moved again", [&] { a->transform().SetLocalPosition({30, 0, 0}); }, {9, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Asked before the change too, so that what was kept is from before it.
        (void)c->transform().position();
        (void)b->transform().position();
        s.change();
        engine::Vec3 p = c->transform().position();
        EXPECT_NEAR(p.x, s.expected.x, 1e-4);
        EXPECT_NEAR(p.y, s.expected.y, 1e-4);
    }
}

}  // namespace
