/*
 * Flies a bee up and down while the player is close. Awake finds the player and Start takes the
 * two heights; Update moves nothing until it has both. InitDir keeps dirId and dirVector in step,
 * so heading changes go through it, from Update at the heights and from ResetStatus.
 */
#include "game/hazards/Bee.h"

#include <cmath>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/Tags.h"
#include "game/hazards/AreaMarkers.h"
#include "game/hazards/LayoutPosition.h"
#include "game/progress/LayoutManager.h"

namespace game {

void Bee::Describe(engine::TypeBuilder<Bee>& b) {
    b.Field("attackrange", &Bee::attackrange)
        .Field("movespeed", &Bee::movespeed)
        .Field("areaA", &Bee::areaA)
        .Field("areaB", &Bee::areaB)
        .Op("ResetStatus", &Bee::ResetStatus);
}

void Bee::InitDir(int32_t dir) {
    if (dir == 1) {
        dirId = 1;
        dirVector = {0, -1};
    } else if (dir == 0) {
        dirId = 0;
        dirVector = {0, 1};
    }
}

void Bee::Awake() { player = engine().FindWithTag(tags::kPlayer); }

void Bee::Start() {
    const std::optional<MarkerReading> heights = TakeAreaMarkers(areaA, areaB, MarkerAxis::Y);
    if (!heights) {
        // Without both heights there is no flight: the bee stays where it is.
        engine::Log::Write("蜜蜂缺少区域标记，停在原地：" + gameObject()->name);
        return;
    }
    topY = heights->fromA;
    bottomY = heights->fromB;
    // A flag of its own rather than a test for non-zero heights, so a marker at y 0 still counts.
    hasHeights_ = true;
}

void Bee::Update() {
    engine::GameObject* p = player.get();
    if (!p || !p->activeInHierarchy() || !hasHeights_) return;
    const engine::Vec3 at = transform().position();
    const engine::Vec3 d = p->transform().position() - at;
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) >= attackrange) return;
    // The turn depends on position alone: with topY 10, a bee at 10.2 heads down, and a next frame
    // at 10.1 just sets the same heading again. Between the heights the heading stays.
    if (at.y > topY) {
        InitDir(1);
    } else if (at.y < bottomY) {
        InitDir(0);
    }
    const float step = movespeed * engine().time().deltaTime;
    const engine::Transform& t = transform();
    const engine::Vec2 move = t.right() * (dirVector.x * step) + t.up() * (dirVector.y * step);
    transform().SetPosition(at + engine::Vec3(move));
}

void Bee::ResetStatus() {
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    // Released or not, a bee with a record starts its section again from it: its place, and its
    // heading (direction "1" down, else up as at creation).
    if (auto record = LayoutRecord(GetLevelNum(), gameObject()->name)) {
        transform().SetPosition(LayoutManager::getPosition(*record));
        // A record without a direction sends the bee up; with no record at all, place and heading
        // are left alone.
        InitDir(record->direction && *record->direction == "1" ? 1 : 0);
    }
}

}  // namespace game
