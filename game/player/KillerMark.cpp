/*
 * Pulses the colour of a killer's sprites until the mark is cleared or disabled. Begin records
 * each sprite with its own colour. Update advances the clock and Apply tints from those recorded
 * colours, so tints never compound, and Clear puts them back.
 */
#include "game/player/KillerMark.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"

namespace game {

namespace {

void CollectLooks(engine::GameObject& o, std::vector<engine::SpriteRenderer*>& out) {
    for (auto& c : o.components())
        if (auto* r = dynamic_cast<engine::SpriteRenderer*>(c.get())) out.push_back(r);
    for (engine::GameObject* k : o.children()) CollectLooks(*k, out);
}

}  // namespace

KillerMark* KillerMark::Mark(engine::GameObject& killer) {
    KillerMark* mark = killer.GetComponent<KillerMark>();
    if (!mark) mark = killer.AddComponent<KillerMark>();
    mark->Begin(killer);
    return mark;
}

void KillerMark::Begin(engine::GameObject& killer) {
    // Ends any earlier mark first; otherwise a tinted colour would be recorded as the sprite's
    // own.
    Clear();
    // An invisible trigger (the zone under a knife, a thorn's sensor) marks the picture it
    // belongs to: the nearest parent that has one.
    std::vector<engine::SpriteRenderer*> looks;
    // Stops at the first ancestor whose subtree has a sprite, so siblings under it are marked too.
    for (engine::GameObject* o = &killer; o && looks.empty(); o = o->parent()) CollectLooks(*o, looks);
    for (engine::SpriteRenderer* r : looks) marked_.push_back({engine::Ref<engine::SpriteRenderer>(r), r->color});
    time_ = 0;
    showing_ = true;
    SetEnabled(true);
    Apply();
}

engine::Color KillerMark::Tint(float t) {
    // At t = 0, k is 0 and gives kStrong; half a period later it is 1 and gives kLight.
    const float k = 0.5f - 0.5f * std::cos(2.f * std::numbers::pi_v<float> * kPulseHz * t);  // 0 .. 1 .. 0
    auto mix = [k](float a, float b) { return a + (b - a) * k; };
    return {mix(kStrong.r, kLight.r), mix(kStrong.g, kLight.g), mix(kStrong.b, kLight.b), 1.f};
}

void KillerMark::Apply() {
    const engine::Color c = Tint(time_);
    for (Marked& m : marked_)
        if (engine::SpriteRenderer* r = m.look.get()) r->color = {m.own.r * c.r, m.own.g * c.g, m.own.b * c.b, m.own.a};
}

void KillerMark::Update() {
    if (!showing_) return;
    time_ += engine().time().deltaTime;
    Apply();
}

void KillerMark::Clear() {
    if (!showing_) return;
    showing_ = false;
    for (Marked& m : marked_)
        if (engine::SpriteRenderer* r = m.look.get()) r->color = m.own;
    marked_.clear();
}

// Without this, a mark disabled mid-pulse would leave its sprites tinted.
void KillerMark::OnDisable() { Clear(); }

}  // namespace game
