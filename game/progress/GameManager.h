// GameManager: the level timer of a practice scene. At start it seeds "hqNum" and "timeNum",
// creates the player from its template at the position kept under "PlayerPosition", and from
// two seconds after the first frame (or once the player asks for it) it counts seconds of game
// time into "timeNum" and shows the count.
#pragma once
#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/media/Media.h"

namespace game {

class GameManager : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<GameManager>& b);

    // The manager created last; set at creation, never cleared.
    static engine::Ref<GameManager> Instance;

    int attackNum = 0;                // not used by the game
    int playerNum = 3;                // not used by the game
    engine::TemplateRef playerTemplate;  // scene-set: the player created at start
    int hqNum = 250;                  // not used by the game (the stored "hqNum" is separate)
    engine::Ref<engine::Text> timeText;  // scene-set: shows the counted seconds
    int timeNum = 0;                  // not used by the game (the count lives in the store)
    bool timePause = false;           // while true the seconds count; nothing sets it back

    // Where a first run, or a stored position that cannot be read, puts the player.
    static constexpr engine::Vec3 kDefaultPosition{-148.f, 0.3f, 0.f};

    // Lets the seconds count from now on.
    void SetTimeFlag();
    // Makes sure the counter runs (it already does while the manager is active).
    void ShowTimeScore();
    // The counter: while the flag is set, every second of scaled time adds one to the stored
    // "timeNum" and shows it; at time scale 0 it stands still. Not yet started.
    engine::Sequence StartTime();

    bool counting() const { return counting_; }
    // The player object made at start (null before, or when the template made none).
    engine::GameObject* player() const { return player_.get(); }

protected:
    void Awake() override;
    // Each activation starts the one counter; deactivation ends it.
    void OnEnable() override;
    void OnDisable() override;
    // Seeding and the player, see the header comment.
    void Start() override;
    // The first frame asks for the flag two seconds later.
    void Update() override;

private:
    void PlacePlayer(engine::GameObject* copy);

    static constexpr float kFlagDelay = 2.f;  // seconds of scaled time after the first frame
    static constexpr float kTick = 1.f;       // seconds of scaled time per counted second

    bool counting_ = false;
    bool flagAsked_ = false;
    engine::Ref<engine::GameObject> player_;
};

}  // namespace game
