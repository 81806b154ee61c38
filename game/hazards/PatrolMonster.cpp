/*
 * Drives a walking monster from its PatrolFamily row: Awake and Start settle direction and bounds,
 * then Update probes for ground and either walks one step or starts a falling nudge. Collision and
 * trigger entries both end in React, which picks a hook by tag; turning goes through InitDir, and
 * a player's touch leads to Spend, directly or through GoDie. ResetState undoes this from the
 * chapter's layout record, and what it restores depends on the row.
 */
#include "game/hazards/PatrolMonster.h"

#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/Chapters.h"
#include "game/Tags.h"
#include "game/hazards/AreaMarkers.h"
#include "game/hazards/Huoyan.h"
#include "game/progress/LayoutManager.h"

namespace game {

namespace {

constexpr engine::Vec2 kLeft{-1, 0}, kRight{1, 0}, kDown{0, -1};

std::string PositionText(engine::Vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

}  // namespace

PatrolMonster::PatrolMonster(PatrolFamily family) : family_(family) {
    dirId = family_.startDir == 1 ? 1 : 0;
    dirVector = dirId == 1 ? kRight : kLeft;
}

// Sets dirId and dirVector together so they cannot disagree. The scale is overwritten whole, with
// y and z at 1. With facingRight -1, walking right gives x scale -1, or +1 when the row is
// gravity-flagged and grivityFlag is set.
void PatrolMonster::InitDir(int dir) {
    if (dir != 0 && dir != 1) return;
    dirId = dir;
    dirVector = dir == 1 ? kRight : kLeft;
    if (family_.facingRight == 0) return;
    float right = family_.facingRight;
    if (family_.gravityFlagged && grivityFlag) right = -right;
    transform().SetLocalScale({dir == 1 ? right : -right, 1, 1});
}

void PatrolMonster::Awake() {
    rb = GetComponent<engine::Rigidbody2D>();
    if (!family_.gravityFlagged) return;
    // The world gravity is global: the monster created last decides it. No facing yet.
    engine().physics().SetGravity(grivityFlag ? kGravityUp : kGravityDown);
    // Overrides the constructor's startDir for these rows, since grivityFlag is set by the scene
    // and is not known at construction: flagged starts left, unflagged right.
    dirId = grivityFlag ? 0 : 1;
    dirVector = dirId == 1 ? kRight : kLeft;
}

void PatrolMonster::Start() {
    if (!family_.patrolBounds) return;
    auto r = TakeAreaMarkers(areaA, areaB, MarkerAxis::X);
    // Without a result leftX and rightX stay 0, which means no bounds are in force.
    if (!r) return;
    const bool swapped = family_.swapsMarkersWhenFlagged && grivityFlag;
    leftX = swapped ? r->fromB : r->fromA;
    rightX = swapped ? r->fromA : r->fromB;
}

engine::Vec2 PatrolMonster::BodyPosition() const {
    return rb ? rb->position() : transform().position().xy();
}

bool PatrolMonster::GroundBelow() {
    engine::Vec2 from = transform().position().xy();
    if (family_.probe == PatrolFamily::Probe::FromMarker) {
        // Without its marker the monster probes from itself.
        if (engine::GameObject* m = checkGround.get()) from = m->transform().position().xy();
    }
    return groundRay_.Hits(engine(), from, kDown, family_.probeLength, ground);
}

void PatrolMonster::Update() {
    const bool walking = !family_.probes() || GroundBelow();
    if (walking) {
        // Bounds are checked before the step, so a monster that has strayed outside already walks
        // back in this frame. This also overrides a turn made by a contact out there: beyond
        // rightX it is sent left again whatever it met.
        if (family_.patrolBounds && BoundsInForce(leftX, rightX)) {
            // Repeats every frame while outside the bounds.
            const float x = transform().position().x;
            if (x > rightX)
                InitDir(0);
            else if (x < leftX)
                InitDir(1);
        }
        // The step scales with frame time: at speed 4 and a 0.02 s frame the target lies 0.08
        // units ahead.
        if (engine::Rigidbody2D* body = rb.get())
            body->MovePosition(body->position() + dirVector * (family_.speed * engine().time().deltaTime));
    } else {
        // A new nudge every frame without ground; the running ones go on.
        StartSequence(DownFallAnim());
    }
    // Leaving the world only deactivates the monster; unlike Spend it leaves no death effect.
    if (BodyPosition().y < kExitY) gameObject()->SetActive(false);
}

// Nudges the body forward at once, then down after nudgeWait. Each run takes the direction and
// frame time current at the moment of each nudge.
engine::Sequence PatrolMonster::DownFallAnim() {
    if (engine::Rigidbody2D* body = rb.get())
        body->MovePosition(body->position() + dirVector * (family_.nudgeForward * engine().time().deltaTime));
    co_await engine::Wait{family_.nudgeWait};
    // The body is looked up again because it may have gone during the wait.
    if (engine::Rigidbody2D* body = rb.get())
        body->MovePosition(body->position() + kDown * (3.f * engine().time().deltaTime));
}

// ---------------------------------------------------------------- contacts

void PatrolMonster::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject) return;
    switch (family_.contacts) {
        case PatrolFamily::Contacts::Solid:
            React(*collision.gameObject, false);
            break;
        case PatrolFamily::Contacts::TriggerAndSolidPlayer:
            engine::Log::Write(collision.gameObject->tag);
            // Walls and monsters are left to the trigger entries here. Handling the same wall
            // through both kinds of entry would turn the monster twice and leave it walking into
            // the wall.
            React(*collision.gameObject, true);
            break;
        case PatrolFamily::Contacts::Trigger:
            break;
    }
}

void PatrolMonster::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || family_.contacts == PatrolFamily::Contacts::Solid) return;
    React(*other->gameObject(), false);
}

// The player is tested before the playerOnly exit, so that tag gets through in either mode. Tags
// not listed here have no effect.
void PatrolMonster::React(engine::GameObject& other, bool playerOnly) {
    const std::string& tag = other.tag;
    if (tag == tags::kPlayer) {
        OnPlayerTouch();
    } else if (playerOnly) {
        return;
    } else if (tag == tags::kWall) {
        OnWall();
    } else if (tag == tags::kMonsterOne || tag == tags::kMonsterTwoSnake) {
        OnMonster();
    } else if (tag == tags::kHuoyan) {
        OnFireDrop(other);
    }
}

void PatrolMonster::OnPlayerTouch() {
    // Until GoDie runs the monster stays active and Update keeps it walking, so the effect appears
    // where it has got to by then, not where it was touched.
    if (family_.diesDelayed())
        Invoke("GoDie", family_.spentDelay);
    else
        Spend();
}

void PatrolMonster::OnWall() { Turn(); }

void PatrolMonster::OnMonster() { Turn(); }

void PatrolMonster::OnFireDrop(engine::GameObject& drop) {
    if (!family_.putsOutFire) return;
    if (auto* fire = drop.GetComponent<Huoyan>()) fire->MissFire();
}

void PatrolMonster::GoDie() { Spend(); }

void PatrolMonster::Spend() {
    const engine::Vec2 at = BodyPosition();
    gameObject()->SetActive(false);
    // Not tracked: the effect removes itself.
    if (deathTemplate) engine().Instantiate(deathTemplate, {at.x, at.y, 0}, 0);
}

// ---------------------------------------------------------------- reset

void PatrolMonster::ResetState() {
    engine::GameObject* self = gameObject();
    if (family_.logsReset) {
        engine::Log::Write("开始重置小蛇了");
        engine::Log::Write(engine::BoolText(self->activeInHierarchy()));
    }
    const int chapter = GetLevelNum();
    const bool handled = family_.resetsIn(chapter);
    // In the hiding chapter the record's x decides visibility, so the monster must not be shown
    // before the record has been read.
    const bool activityFromLayout = handled && chapter == family_.hiddenChapter;
    // Rows with a hiding window re-activate only in the chapters they handle.
    const bool activates = family_.hiddenChapter == 0 || (handled && !activityFromLayout);
    if (activates && !self->activeInHierarchy()) self->SetActive(true);
    if (family_.logsReset) engine::Log::Write(std::to_string(chapter));
    // Re-activation comes before this exit, so a row without a hiding chapter shows its monster
    // again even in a chapter it does not handle, at its present position.
    if (!handled) return;
    LayoutManager* layout = LayoutFor(chapter);
    if (!layout) return;
    auto record = layout->getObjectByName(self->name);
    if (!record) return;
    // Both ends of the window are exclusive: with a window from 10 to 20, a record at x = 15 hides
    // the monster and one at x = 10 shows it.
    if (activityFromLayout)
        self->SetActive(!(family_.hiddenAbove < record->x && record->x < family_.hiddenBelow));
    const engine::Vec3 start = LayoutManager::getPosition(*record);
    if (family_.logsReset && chapter == 1) {
        engine::Log::Write(record->name.value_or(""));
        engine::Log::Write(PositionText(start));
    }
    transform().SetPosition(start);
    // A walking step queued before the reset (or before the monster was spent) would carry the
    // body back toward where it was: the layout position is the step now.
    if (engine::Rigidbody2D* body = rb.get()) body->MovePosition(start.xy());
    if (!family_.resetKeepsDirection) InitDir(record->facesLeft() ? 0 : 1);
}

}  // namespace game
