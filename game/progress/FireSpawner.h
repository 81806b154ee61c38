// FireSpawner: chapter three's fire-bolt spawners. Each timer runs on scaled time; when it passes
// its count a bolt is copied from the template at the timer's spot, sent left or right, put in the
// chapter's container "PlayingThree/MapManager" (emptied on every respawn), and the timer starts
// again. The timers are not reset by a respawn. InitThreeOne and InitThreeTwo are this class with
// their row of SpawnerFamily.
#pragma once
#include <array>
#include <span>

#include "engine/core/Registry.h"

namespace game {

// One timer of a spawner.
struct SpawnSpot {
    engine::Vec3 at;      // where the bolt starts
    int direction;        // Hfire::InitDir: 1 right, 0 left
    bool randomRestart;   // the timer restarts at a random whole 0, 1 or 2 seconds (else at 0)
};

struct SpawnerFamily {
    std::span<const SpawnSpot> spots;  // in the order the timers run each frame; at most five
};

class FireSpawner : public engine::Behaviour {
public:
    static constexpr size_t kMaxTimers = 5;

    // The fields every spawner takes; timers beyond the family's are not fields of that type.
    template <class T>
    static void Describe(engine::TypeBuilder<T>& b, size_t timers);

    engine::TemplateRef hFireTemplate;              // scene-set: the bolt (carries Hfire)
    engine::Ref<engine::GameObject> mapManager;     // "PlayingThree/MapManager", found at start
    float countOne = 6, time = 0;
    float countTwo = 7, timeTwo = 0;
    float countThree = 8, timeThree = 0;
    float countFour = 6, timeFour = 0;
    float countFive = 6, timeFive = 0;

    const SpawnerFamily& family() const { return family_; }

    // Once: finds the container.
    void Start() override;
    // Every frame, for each timer in order: add the frame time; above its count, a bolt.
    void Update() override;

protected:
    explicit FireSpawner(SpawnerFamily family) : family_(family) {}

private:
    void Spawn(const SpawnSpot& spot);

    SpawnerFamily family_;
};

namespace spawner_detail {
struct TimerField {
    const char* time;
    float FireSpawner::* timeField;
    const char* count;
    float FireSpawner::* countField;
};
inline constexpr std::array<TimerField, FireSpawner::kMaxTimers> kTimers{{
    {"time", &FireSpawner::time, "countOne", &FireSpawner::countOne},
    {"timeTwo", &FireSpawner::timeTwo, "countTwo", &FireSpawner::countTwo},
    {"timeThree", &FireSpawner::timeThree, "countThree", &FireSpawner::countThree},
    {"timeFour", &FireSpawner::timeFour, "countFour", &FireSpawner::countFour},
    {"timeFive", &FireSpawner::timeFive, "countFive", &FireSpawner::countFive},
}};
}  // namespace spawner_detail

template <class T>
void FireSpawner::Describe(engine::TypeBuilder<T>& b, size_t timers) {
    b.Field("hFireTemplate", &FireSpawner::hFireTemplate).Field("mapManager", &FireSpawner::mapManager);
    for (size_t i = 0; i < timers && i < kMaxTimers; ++i) {
        b.Field(spawner_detail::kTimers[i].time, spawner_detail::kTimers[i].timeField);
        b.Field(spawner_detail::kTimers[i].count, spawner_detail::kTimers[i].countField);
    }
}

}  // namespace game
