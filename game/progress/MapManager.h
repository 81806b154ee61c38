// MapManager: chapter two's cannon machinery. The brick cannon fires one cannonball to the left
// once the player has revealed the last three hidden bricks of the third section; the timed
// cannon fires a shell to the right every few seconds the player spends under it. The cannonballs
// become children of this manager's own object. The third section's reset hides its bricks and
// thorns again and re-arms the brick cannon.
#pragma once
#include "engine/core/Registry.h"
#include "game/ScenePath.h"

namespace game {

class MapManager : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<MapManager>& b);

    // The player's x window of the timed cannon, open at both ends.
    static constexpr float kPlayerWindowFrom = 118.f;
    static constexpr float kPlayerWindowTo = 123.f;

    engine::TemplateRef paodan;   // scene-set: the brick cannon's ball (carries Paodanone)
    int pIndex = 1;               // 1: the brick cannon is armed
    engine::TemplateRef paodan2;  // scene-set: the timed cannon's shell (carries Paodaotwo)
    int countTime = 4;            // seconds in the window between shots
    float count = 0;              // seconds accumulated in the window since the last shot

    // The brick cannon: armed, and brick2, brick3 and brickone all active by their own flags: one
    // ball from (97, -2.3) flying left at 5, drawn at order 2; then disarmed.
    void CheckBrick();
    // The timed cannon, each frame the player is in the window: time adds up until it passes
    // countTime, then one shell from (108.84, -1.51) flies right at 6 and the time starts again
    // (the frame of a shot adds nothing).
    void CheckPlayer();
    // The second section's reset: nothing to do.
    void ResetTwo() {}
    // The third section's reset: brick1, brick2, brick3, brickone and Jingji2 hidden, in this
    // order, and the brick cannon armed again.
    void ResetThree();

    // Every frame: CheckBrick, then CheckPlayer while the active player is in the window. A frame
    // with no active player skips CheckPlayer.
    void Update() override;

private:
    // Tuning, fixed at construction.
    engine::Vec3 brickShotFrom{97.f, -2.3f, 0.f};
    float brickShotSpeed = 5;
    int brickShotSortingOrder = 2;
    engine::Vec3 timedShotFrom{108.84f, -1.51f, 0.f};
    float timedShotSpeed = 6;

    engine::GameObject* ActivePlayer();

    ScenePath brick1_{"PlayingTwo/Map/ResetObjectThree/brick1"};
    ScenePath brick2_{"PlayingTwo/Map/ResetObjectThree/brick2"};
    ScenePath brick3_{"PlayingTwo/Map/ResetObjectThree/brick3"};
    ScenePath brickone_{"PlayingTwo/Map/ResetObjectThree/brickone"};
    ScenePath jingji2_{"PlayingTwo/Map/ResetObjectThree/Jingji2"};
    engine::Ref<engine::GameObject> player_;
};

}  // namespace game
