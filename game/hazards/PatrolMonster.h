// PatrolMonster: the walking monsters. A monster walks left or right at its speed by moving its
// body every frame, turns on meeting a wall or another monster, may keep inside the patrol bounds
// of two area markers, leaves the world below y = -8 and is spent by any touch of the player: it
// vanishes and leaves a death effect, at once or a moment later. ResetState (called only from a
// reset group's event list) puts it back as the layout of the current checkpoint says.
//
// The five monsters (Snake, SpriteOne, Zhu, Doghut, Monone) are this class with their row of
// PatrolFamily; the base turns raw contacts into the hooks OnPlayerTouch, OnWall, OnMonster and
// OnFireDrop, which do what the row says.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/Assets.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Physics.h"
#include "game/hazards/GroundRay.h"
#include "game/progress/ProgressKeys.h"

namespace game {

// What tells one walking monster from another.
// A row names only what sets its monster apart; every other field keeps the family's usual value.
struct PatrolFamily {
    enum class Probe : uint8_t {
        None,         // walks without looking for ground
        FromSelf,     // probes straight down from its own position
        FromMarker,   // probes straight down from its checkGround marker
    };
    enum class Contacts : uint8_t {
        Solid,                 // collision entries only
        TriggerAndSolidPlayer, // trigger entries, and collision entries with the player
        Trigger,               // trigger entries only
    };

    float speed = 0;         // walking speed, units per second
    int startDir = 1;        // dirId at creation: 0 left, 1 right
    float facingRight = 1;   // horizontal scale while walking right (left: the opposite); 0 = no facing
    bool gravityFlagged = false;  // grivityFlag matters: world gravity at creation, start left and facing flipped
    Probe probe = Probe::None;
    float probeLength = 0;   // length of the downward ground probe
    float nudgeForward = 0;  // DownFallAnim: first nudge, dirVector x this x frame time
    float nudgeWait = 0;     // DownFallAnim: seconds before the downward nudge
    bool patrolBounds = true;  // reads areaA and areaB at start
    bool swapsMarkersWhenFlagged = false;  // with grivityFlag set, leftX from areaB and rightX from areaA
    Contacts contacts = Contacts::Solid;
    float spentDelay = 0;    // 0: vanishes on the touch; else GoDie after this many seconds
    bool putsOutFire = false;  // meeting a fire drop puts it out
    uint8_t resetChapters = 0;  // bit n set: ResetState reads chapter n's layout
    bool resetKeepsDirection = false;  // ResetState moves it but leaves its walking direction
    // ResetState in this chapter shows the monster only when the record's x lies outside the open
    // window (hiddenAbove, hiddenBelow); before that it does not re-activate it. 0: no such chapter.
    int hiddenChapter = 0;
    float hiddenAbove = 0, hiddenBelow = 0;
    bool logsReset = false;  // ResetState writes its progress to the log

    constexpr bool resetsIn(int chapter) const {
        return chapter >= 1 && chapter <= 7 && ((resetChapters >> chapter) & 1u);
    }
    constexpr bool diesDelayed() const { return spentDelay > 0; }
    constexpr bool probes() const { return probe != Probe::None; }
};

// The chapters whose layouts a monster's ResetState reads, as bits for PatrolFamily::resetChapters.
constexpr uint8_t Chapters(std::initializer_list<int> list) {
    uint8_t bits = 0;
    for (int c : list) bits = static_cast<uint8_t>(bits | (1u << c));
    return bits;
}

class PatrolMonster : public engine::Behaviour, public LevelNumReader {
public:
    // Fields and operations shared by the family, declared once; each class gets only those its
    // row uses (ground only for monsters that probe, markers only for those with bounds, ...).
    template <class T>
    static void Describe(engine::TypeBuilder<T>& b) {
        constexpr const PatrolFamily& row = T::kRow;
        b.Field("deathTemplate", &PatrolMonster::deathTemplate).Op("ResetState", &PatrolMonster::ResetState);
        if constexpr (row.probes()) b.Field("ground", &PatrolMonster::ground);
        if constexpr (row.probe == PatrolFamily::Probe::FromMarker) b.Field("checkGround", &PatrolMonster::checkGround);
        if constexpr (row.patrolBounds) b.Field("areaA", &PatrolMonster::areaA).Field("areaB", &PatrolMonster::areaB);
        if constexpr (row.gravityFlagged) b.Field("grivityFlag", &PatrolMonster::grivityFlag);
        if constexpr (row.diesDelayed()) b.Op("GoDie", &PatrolMonster::GoDie);
    }

    // Below this height a monster has left the world and is deactivated.
    static constexpr float kExitY = -8.f;
    // World gravity set at creation by the monsters whose row has gravityFlagged.
    static constexpr engine::Vec2 kGravityDown{0, -10};
    static constexpr engine::Vec2 kGravityUp{0, 10};

    // Internal state, readable for tests and the dump.
    engine::Ref<engine::Rigidbody2D> rb;  // fetched at creation
    engine::Vec2 dirVector{-1, 0};        // walking direction, left or right
    int dirId = 0;                        // 0 left, 1 right: always the same direction as dirVector
    float leftX = 0, rightX = 0;          // patrol bounds; in force only while both are non-zero

    // Scene-set.
    engine::TemplateRef deathTemplate;          // death effect copied where the monster is spent
    engine::Ref<engine::GameObject> areaA, areaB;  // optional patrol markers, destroyed at start
    engine::LayerMask ground;                   // what the ground probe hits
    engine::Ref<engine::GameObject> checkGround;   // where a FromMarker probe starts
    bool grivityFlag = false;                   // placed in an upside-down section

    // 0: walk left, 1: walk right, each with its facing (monsters without facing only change
    // direction). Any other value changes nothing.
    void InitDir(int dir);
    // Puts the monster back as the current checkpoint's layout records it, by the row's rules.
    void ResetState();
    // The delayed death after a player's touch: deactivates and leaves the death effect.
    void GoDie();
    // The timed sequence that nudges a monster that has lost the ground.
    engine::Sequence DownFallAnim();

    const PatrolFamily& family() const { return family_; }

    // Creation: fetches the body; gravity-flagged rows set the world gravity and the start direction.
    void Awake() override;
    // Once: takes the patrol bounds from the markers.
    void Start() override;
    // Every frame: ground probe (or none), bounds, one step of walking, the exit below y = -8.
    void Update() override;
    // Raw contacts, sorted by the other object's tag into the hooks below.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

protected:
    explicit PatrolMonster(PatrolFamily family);

    // The player touched the monster: it is spent, at once or after the row's delay.
    virtual void OnPlayerTouch();
    // A wall: turn around.
    virtual void OnWall();
    // Another monster: turn around.
    virtual void OnMonster();
    // A fire drop: put it out if the row says so. Must not keep `drop` beyond the call.
    virtual void OnFireDrop(engine::GameObject& drop);

private:
    // What a tag means to a monster.
    void React(engine::GameObject& other, bool playerOnly);
    // Deactivate, then the death effect where the body is.
    void Spend();
    void Turn() { InitDir(1 - dirId); }
    bool GroundBelow();
    engine::Vec2 BodyPosition() const;

    PatrolFamily family_;
    GroundRay groundRay_;
};

}  // namespace game
