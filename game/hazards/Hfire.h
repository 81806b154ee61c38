// Hfire: a fire bolt that flies straight across the screen and kills the player 0.1 s after
// touching it. Spawners place each copy and give it its direction; it is removed once past x = ±16
// or where it meets solid ground or a wall.
#pragma once
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "game/hazards/SolidGround.h"

namespace game {

class Hfire : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Hfire>& b);

    // Past this |x| the bolt is off the playfield.
    static constexpr float kEdgeX = 16.f;
    // Seconds between the player's touch and the kill.
    static constexpr float kKillDelay = 0.1f;
    // Radius of the solid-ground probe around the bolt's centre: a bolt whose middle reaches a
    // wall or floor goes out there.
    static constexpr float kSolidProbe = 0.2f;

    engine::Ref<engine::Rigidbody2D> rb;     // fetched at start
    engine::Vec2 dirVector{1, 0};            // flight direction: right until InitDir says otherwise
    engine::Ref<engine::GameObject> player;  // the object that touched the bolt last
    int dirId = 1;                           // 0 left, 1 right

    // 1: fly right, facing +1; 0: fly left, facing -1; other values change nothing.
    void InitDir(int dir);
    // Removes the bolt and kills what touched it: the player of chapters one to three, else the
    // chapter-four player; an object with neither only loses the bolt.
    void MissFire();
    // Removes the bolt once it is off the playfield.
    void GoDestory();

    void Start() override;
    // Every frame: one step of flight, then the edge test.
    void Update() override;
    // The player's touch: the kill follows shortly (each touch makes another delayed call).
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    float speed = 10;  // units per second
    SolidMeeting solid_;
};

}  // namespace game
