// Shell: a cannon shell that flies straight at a set speed until it leaves the playfield (left of
// x 0 or above y 6) or touches something. It never kills by itself: the player dies on touching
// its tag. Paodanone and Paodaotwo are this class with their row of ShellFamily.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"

namespace game {

// What tells one shell from the other.
struct ShellFamily {
    float speed;            // units per second until a creator sets another
    engine::Vec2 dir;       // flight direction until SetDirection
    bool anyTriggerStops;   // gone on any trigger entry (else only on the player's)
};

class Shell : public engine::Behaviour {
public:
    // Both shells take the same scene-set fields.
    template <class T>
    static void Describe(engine::TypeBuilder<T>& b) {
        b.Field("speed", &Shell::speed);
    }

    // Two directions count as equal when the squared length of their difference is below this.
    static constexpr float kSameDirection = 9.99999944e-11f;
    // The playfield a shell lives in: gone once its x is below kLeftBound or its y above kTopBound.
    static constexpr float kLeftBound = 0.f;
    static constexpr float kTopBound = 6.f;
    // The turn SetDirection(0, 1) gives, degrees about the shell's own z axis (clockwise).
    static constexpr float kUpTurn = -90.f;
    // Seconds from a stop to the removal of the stopped shell: the next frame.
    static constexpr float kRemoveAfter = 1e-4f;

    engine::Ref<engine::Rigidbody2D> rb;  // own body, fetched at start
    float speed;                          // units per second; set by the creator or the scene

    // Flight direction, and the look to match: right mirrors the shell (scale x -1), left
    // restores it, up turns it by kUpTurn once more on every call. Any other direction (a
    // diagonal) leaves the look as it is. The direction is stored in every case.
    void SetDirection(float x, float y);
    void SetSpeed(float s) { speed = s; }
    engine::Vec2 direction() const { return dirVector; }
    const ShellFamily& family() const { return family_; }

    // Once, on the first frame: fetches the body.
    void Start() override;
    // Every frame: moves the body on by dirVector * speed * frame time, then leaves if out of
    // the playfield. Destroys only its own object.
    void Update() override;
    // Trigger entry (after the physics step, so deactivating is safe): the family's rule. A
    // stopped shell leaves play at once and is removed on the next frame.
    void OnTriggerEnter2D(engine::Collider2D* other) override;

protected:
    explicit Shell(ShellFamily family);

private:
    void Stop();
    ShellFamily family_;
    engine::Vec2 dirVector;
};

}  // namespace game
