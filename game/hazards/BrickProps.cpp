/*
 * Runs a bump as a small state machine: a touch from below starts a timed sequence that sets the
 * direction, while the per-frame update does the moving. When the block is back at its rest
 * height, movement stops and the gift is chosen by the block's x. Two separate latches, one for
 * the mushroom and one for coins, keep later bumps from giving again; the reset clears only the
 * coin latch.
 */
#include "game/hazards/BrickProps.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/progress/CheckpointWindows.h"

namespace game {

void BrickProps::Describe(engine::TypeBuilder<BrickProps>& b) {
    b.Field("mushRoomTime", &BrickProps::mushRoomTime)
        .Field("coinTemplate", &BrickProps::coinTemplate)
        .Field("brickOne", &BrickProps::brickOne)
        .Field("defaultBrick", &BrickProps::defaultBrick)
        .Op("ControllStatus", &BrickProps::ControllStatus)
        .Op("ResetStatus", &BrickProps::ResetStatus)
        .OpFn("StartMove", [](BrickProps& p) { p.StartSequence(p.StartMove()); });
}

const BrickProps::Window* BrickProps::WindowFor(float x) {
    for (const Window& w : kWindows)
        if (InOpenWindow(x, w.above, w.below)) return &w;
    return nullptr;
}

void BrickProps::Awake() {
    rb = GetComponent<engine::Rigidbody2D>();
    // The rest height is taken before any hop, because it is the level at which each hop ends.
    brickY = rb ? rb->position().y : transform().position().y;
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    mapManager = engine().FindByName(kContainerName);
}

void BrickProps::Start() { brick = engine().FindByPath(kHiddenBlockPath); }

void BrickProps::OnPlayerTouch(const engine::GameObject& player) {
    if (!IsBelow(player)) return;
    StartSequence(StartMove());
    moveFlag = true;
}

engine::Sequence BrickProps::StartMove() {
    dir = {0, 1, 0};
    co_await engine::Wait{kHopUpTime};
    dir = {0, -1, 0};
}

void BrickProps::Update() {
    if (!moveFlag) return;
    const float dt = engine().time().deltaTime;
    transform().SetPosition(transform().position() + dir * (speed * dt));
    if (transform().position().y <= brickY) {
        // Cleared before settling, so the gift is handled once per landing, not on every later
        // frame.
        moveFlag = false;
        Settle();
    }
}

void BrickProps::Settle() {
    const Window* w = WindowFor(transform().position().x);
    if (!w) return;
    if (w->gift == Gift::Mushroom) {
        if (mushRoomNum != 0) return;
        Give(mushRoomTime, "mushRoomTime");
        mushRoomNum = 1;
        return;
    }
    // A block at x 62.5 gives its coin and reveals the hidden block on the first landing; on the
    // next, coinNum is 1 and both are skipped.
    if (coinNum != 0) return;
    ControllStatus();
    if (w->gift == Gift::CoinAndReveal) RevealHiddenBlock();
}

// Does not check coinNum itself: Settle does that, so a direct call by name gives another coin
// each time.
void BrickProps::ControllStatus() {
    Give(coinTemplate, "coinTemplate");
    coinNum = 1;
    SetLook(brickOne);
}

void BrickProps::ResetStatus() {
    SetLook(defaultBrick);
    coinNum = 0;
}

void BrickProps::Give(const engine::TemplateRef& gift, const char* whatIsMissing) {
    if (!gift) {
        // The block still counts as having given: it is not asked again until the reset.
        engine::Log::Write(std::string("砖块缺少模板：") + whatIsMissing);
        return;
    }
    engine::GameObject* copy = engine().Instantiate(gift, transform().position(), 0);
    if (copy && mapManager) copy->SetParent(mapManager.get(), true);
}

void BrickProps::SetLook(const engine::SpriteRef& look) {
    if (engine::SpriteRenderer* r = spriteRenderer.get()) r->sprite = look;
}

void BrickProps::RevealHiddenBlock() {
    if (engine::GameObject* hidden = brick.get()) {
        hidden->SetActive(true);
    } else {
        // Only chapter one hangs a dropping block beside this block; elsewhere there is none to show.
        engine::Log::Write(std::string("隐藏砖块不存在：") + kHiddenBlockPath);
    }
}

}  // namespace game
