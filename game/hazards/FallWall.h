// FallWall: a wall held in the air by a target joint. Half a second after the player touches it,
// the joint lets go and the wall falls; the section's reset puts it back at its layout position
// (or, where no layout holds it, where the scene placed it) and holds it there again.
#pragma once
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Physics.h"
#include "game/hazards/LayoutHome.h"
#include "game/hazards/PlayerContactTrap.h"
#include "game/progress/ProgressKeys.h"

namespace game {

class FallWall final : public PlayerContactTrap, public LevelNumReader {
public:
    static void Describe(engine::TypeBuilder<FallWall>& b);

    // Walls stand in the layouts of chapters one and two; elsewhere the reset takes the wall back
    // to where it stood when the scene was loaded.
    static constexpr LayoutSource kLayout{true, {1, 2}, 0};

    // Timed sequence: waits kReleaseDelay, then Falling.
    engine::Sequence BeginFalling();
    // Releases the wall: the joint is disabled and the world's gravity takes it.
    void Falling();
    // The section's reset: the layout position (when the chapter has a record of it; else the
    // position at creation), and in every case held by the joint again, at rest.
    void ResetStatus();

    // Creation: notes where the scene placed the wall.
    void Awake() override;

    // Once, when first active: fetches the joint.
    void Start() override;

protected:
    // Every touch by the player starts another countdown to the release.
    void OnPlayerTouch(const engine::GameObject& player) override;

private:
    static constexpr float kReleaseDelay = 0.5f;  // seconds from a touch to the release

    engine::Ref<engine::TargetJoint2D> joint;
    engine::Vec3 placed;  // the position at creation
    engine::TargetJoint2D* Joint();
};

}  // namespace game
