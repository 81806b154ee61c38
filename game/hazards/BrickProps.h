// BrickProps: a block the player bumps from below. It hops up and settles back, and then, by where
// in the level it stands, gives a coin or a mushroom, takes the used look, and at one place also
// reveals the hidden dropping block hanging beside it.
#pragma once
#include <array>

#include "engine/core/Assets.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/hazards/PlayerContactTrap.h"

namespace game {

class BrickProps final : public PlayerContactTrap {
public:
    static void Describe(engine::TypeBuilder<BrickProps>& b);

    // What a settling block gives when its x lies in a window.
    enum class Gift {
        Mushroom,        // a copy of mushRoomTime; the look stays; once per scene load
        Coin,            // a copy of coinTemplate and the used look; once between resets
        CoinAndReveal,   // the same, and the hidden dropping block is shown
    };
    struct Window {
        float above;  // the open window above < x < below of the block's own x
        float below;
        Gift gift;
    };
    // Tested in this order; a block in no window, or whose gift of that kind was already given,
    // only hops.
    static constexpr std::array<Window, 4> kWindows{{
        {-160, -159, Gift::Mushroom},
        {62, 63, Gift::CoinAndReveal},
        {22, 23, Gift::Coin},
        {94, 95, Gift::Coin},
    }};
    // The window of this x, or nullptr.
    static const Window* WindowFor(float x);

    // The hidden dropping block the 62..63 block reveals.
    static constexpr const char* kHiddenBlockPath = "PlayingOne/Map/ResetObjectTwo/gobanner";
    // The container every gift is put in.
    static constexpr const char* kContainerName = "MapManager";

    // Scene-set.
    engine::TemplateRef mushRoomTime;  // the mushroom given
    engine::TemplateRef coinTemplate;  // the coin given
    engine::SpriteRef brickOne;        // the look of a used block
    engine::SpriteRef defaultBrick;    // the look of a fresh block

    // State, read by tests and the reset.
    engine::Vec3 dir;       // current hop direction; (0, 0, 0) until the first hop
    float brickY = 0;       // the rest height: the body's y at creation
    bool moveFlag = false;  // hopping
    int mushRoomNum = 0;    // 1 once the mushroom was given
    int coinNum = 0;        // 1 once a coin was given

    // The hop, a timed sequence: up at once, down after kHopUpTime.
    engine::Sequence StartMove();
    // Gives a coin and marks the block used.
    void ControllStatus();
    // The section's reset: the fresh look, and a coin can be given again. The mushroom latch, the
    // hop and the position are left alone.
    void ResetStatus();

    // Creation: fetches the body (its y is the rest height), the renderer and the container.
    void Awake() override;
    // Once, when first active: finds the hidden dropping block.
    void Start() override;
    // Every frame while hopping: moves by dir, and on reaching the rest height settles and gives.
    void Update() override;

protected:
    // A bump from below starts a hop (another one, if it is still hopping); from above or the
    // side nothing happens.
    void OnPlayerTouch(const engine::GameObject& player) override;

private:
    float speed = 0.5f;                          // hop speed, units per second
    static constexpr float kHopUpTime = 0.2f;    // seconds of rising before it comes down

    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::GameObject> mapManager;
    engine::Ref<engine::GameObject> brick;

    // The block has come back to its rest height: gives what its window gives.
    void Settle();
    // A copy of `gift` at the block, put in the container; skipped with a log line when unset.
    void Give(const engine::TemplateRef& gift, const char* whatIsMissing);
    void SetLook(const engine::SpriteRef& look);
    void RevealHiddenBlock();
};

}  // namespace game
