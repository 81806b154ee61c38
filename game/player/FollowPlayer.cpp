#include "game/player/FollowPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace game {

namespace {
constexpr float kDegrees = 3.14159265f / 180.f;

// A float's bits: a kept answer is reused only for the very same value. The browser's
// standard library has no std::bit_cast yet.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float Dot(engine::Vec2 a, engine::Vec2 b) { return a.x * b.x + a.y * b.y; }

bool Framed(const engine::Camera* cam) { return cam && cam->frame.x + cam->frame.y > 0; }

// The world rectangle a view shows (its turned corners' bounding box).
void ShownBox(const engine::CameraView& v, engine::Vec2& lo, engine::Vec2& hi) {
    const float c = std::cos(v.turn * kDegrees), s = std::sin(v.turn * kDegrees);
    const float hw = (v.x1 - v.x0) / 2 / v.ppu, hh = (v.bandTop - v.bandBottom) / 2 / v.ppu;
    lo = {1e30f, 1e30f};
    hi = {-1e30f, -1e30f};
    for (engine::Vec2 l : {engine::Vec2{-hw, -hh}, engine::Vec2{hw, -hh}, engine::Vec2{-hw, hh}, engine::Vec2{hw, hh}}) {
        const engine::Vec2 w{v.centre.x + l.x * c - l.y * s, v.centre.y + l.x * s + l.y * c};
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
}
}  // namespace

void FollowPlayer::Describe(engine::TypeBuilder<FollowPlayer>& b) {
    b.Field("direction", &FollowPlayer::direction);
}

float FollowPlayer::Lerp(float a, float b, float t) {
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return a + (b - a) * t;
}

float FollowPlayer::EaseFactor(float dt) {
    if (dt <= 0) return 0;
    return 1.f - std::pow(1.f - kEaseRate * kEaseFrame, dt / kEaseFrame);
}

float FollowPlayer::LiftFactor(float dt) {
    if (dt <= 0) return 0;
    return 1.f - std::exp(-kLiftRate * dt);
}

const FollowPlayer::FrameFactors& FollowPlayer::Factors(float dt) {
    // Frames mostly keep their length: the powers are taken again only for a new one.
    if (!factors_.known || Bits(dt) != Bits(factors_.dt))
        factors_ = {true, dt, EaseFactor(dt), LiftFactor(dt)};
    return factors_;
}

float FollowPlayer::Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

void FollowPlayer::Update() {
    if (player) return;
    if (engine::GameObject* found = engine().FindWithTag(tags::kPlayer)) player = found;
}

void FollowPlayer::OnEnable() { cutPending_ = true; }

void FollowPlayer::LateUpdate() {
    if (!player) return;  // nothing to follow yet: the camera stays put
    const engine::Camera* cam = OwnCamera();
    const bool framed = Framed(cam);
    if (framed && !restKnown_) {
        const float turn = transform().rotation() * kDegrees;
        rest_ = Dot(transform().position().xy(), {-std::sin(turn), std::cos(turn)});
        restKnown_ = true;
    }
    // The first frame with a player (the chapter begins) puts the camera in its place at once,
    // and so does a follow switched on again when the view does not hold the player.
    const bool cut = framed && (!placed_ || (cutPending_ && !PlayerShown(*cam)));
    cutPending_ = false;
    placed_ = true;
    const float dt = engine().time().deltaTime;
    const float t = cut ? 1.f : Factors(dt).ease;
    switch (direction) {
        case 0:
        case 2:
            if (engine().time().timeScale == 0) return;  // paused
            FollowHorizontally(direction == 0 ? -4.f : -100.f, t);
            if (framed) KeepInView(*cam, dt, cut);
            break;
        case 1: {
            // The tower view: keeps moving while the game is paused.
            const bool bounded = cam && cam->worldMax.x > cam->worldMin.x && cam->worldMax.y > cam->worldMin.y;
            const engine::Vec3 at = transform().position();
            const engine::Vec3 p = player->transform().position();
            // A camera that knows its drawn world keeps its view inside it by itself, so the
            // follow stays on the player; without one the camera keeps between x -4 and 4 and
            // above y 0.
            const float x = bounded ? Lerp(at.x, p.x, t) : Clamp(Lerp(at.x, p.x, t), -4.f, 4.f);
            const float y = Clamp(Lerp(at.y, p.y, t), bounded ? -1e30f : 0.f, p.y);
            transform().SetPosition({x, y, kDepth});
            if (framed) KeepInView(*cam, dt, cut);
            break;
        }
        default:
            break;
    }
}

// Eases right behind the player, snaps to the player when it is left of the eased value, never
// goes below the bound, and keeps the camera's own height.
void FollowPlayer::FollowHorizontally(float lowerBound, float t) {
    const engine::Vec3 cam = transform().position();
    const engine::Vec3 p = player->transform().position();
    const float x = Clamp(Lerp(cam.x, p.x, t), lowerBound, p.x);
    transform().SetPosition({x, cam.y, kDepth});
}

std::pair<float, float> FollowPlayer::BodyAlong(engine::Vec2 up) const {
    const engine::Vec2 at = player->transform().position().xy();
    engine::Vec2 lo{at.x - 0.5f, at.y - 0.5f}, hi{at.x + 0.5f, at.y + 0.5f};
    if (const engine::SpriteRenderer* sr = PlayerSprite(); sr && sr->enabled()) sr->Bounds(lo, hi);
    float low = 1e30f, high = -1e30f;
    for (engine::Vec2 c : {lo, hi, engine::Vec2{lo.x, hi.y}, engine::Vec2{hi.x, lo.y}}) {
        low = std::min(low, Dot(c, up));
        high = std::max(high, Dot(c, up));
    }
    return {low, high};
}

const engine::Camera* FollowPlayer::OwnCamera() {
    if (engine::Camera* c = camera_.get()) return c;
    engine::Camera* c = GetComponent<engine::Camera>();
    camera_ = c;
    return c;
}

const engine::SpriteRenderer* FollowPlayer::PlayerSprite() const {
    engine::GameObject* p = player.get();
    if (!p) return nullptr;
    if (spriteOwner_ == p->handle())
        if (engine::SpriteRenderer* sr = sprite_.get()) return sr;
    engine::SpriteRenderer* sr = p->GetComponent<engine::SpriteRenderer>();
    sprite_ = sr;
    spriteOwner_ = p->handle();
    return sr;
}

bool FollowPlayer::PlayerShown(const engine::Camera& cam) const {
    const engine::Input& in = engine().input();
    const engine::CameraView v = cam.ViewFor(in.screenWidth(), in.screenHeight());
    engine::Vec2 lo, hi;
    ShownBox(v, lo, hi);
    const engine::Vec2 at = player->transform().position().xy();
    return at.x - 0.5f >= lo.x && at.x + 0.5f <= hi.x && at.y - 0.5f >= lo.y && at.y + 0.5f <= hi.y;
}

// The framed rows reach cam.frame.x below and cam.frame.y above the camera along its own up
// axis on every screen. In the sideways modes the camera stands `lift_` above the scene's
// height: it eases up when the body comes within kComfort of the top, back down when it does
// not (its first frame stands there at once), and is pushed at once only as far as keeps the body kEdge inside the rows; it never goes
// below the scene's height, which shows the chapter's floors as they were drawn to be seen. The
// tower mode follows the player's height already and only gets the push.
void FollowPlayer::KeepInView(const engine::Camera& cam, float dt, bool cut) {
    // The camera's turn is set by the scene and hardly ever changes: its sine and cosine are
    // worked out again only when it does.
    const float rotation = transform().rotation();
    if (!upKnown_ || Bits(rotation) != Bits(upRotation_)) {
        const float turn = rotation * kDegrees;
        up_ = {-std::sin(turn), std::cos(turn)};
        upRotation_ = rotation;
        upKnown_ = true;
    }
    const engine::Vec2 up = up_;
    const engine::Vec3 at = transform().position();
    const float height = Dot(at.xy(), up);
    const auto [bottom, top] = BodyAlong(up);
    float want = height;
    if (direction == 1) {
        want = std::max(want, top + kEdge - cam.frame.y);
        want = std::min(want, bottom - kEdge + cam.frame.x);
    } else {
        const float above = rest_ + cam.frame.y, below = rest_ - cam.frame.x;
        const float comfortable = std::max(0.f, top + kComfort - above);
        if (cut || !eased_) {
            lift_ = comfortable;
        } else if (dt > 0) {
            // The easing solved exactly over the frame for a goal moving evenly from last
            // frame's to this one's, so a rising or falling player is followed alike at
            // every frame rate, not only a still one.
            const float drift = (comfortable - goal_) / (kLiftRate * dt);
            lift_ = comfortable - drift + (lift_ - goal_ + drift) * (1 - Factors(dt).lift);
        }
        goal_ = comfortable;
        eased_ = true;
        lift_ = std::max(lift_, top + kEdge - above);
        lift_ = std::min(lift_, bottom - kEdge - below);
        lift_ = std::max(lift_, 0.f);
        want = rest_ + lift_;
    }
    const float move = want - height;
    transform().SetPosition({at.x + up.x * move, at.y + up.y * move, kDepth});
}

}  // namespace game
