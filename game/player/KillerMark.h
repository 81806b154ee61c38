// KillerMark: flashes the thing that killed the player, so a death always shows its cause. Put
// on the killer at the fatal touch (Mark); its pictures (those of the object and its children,
// or of the nearest parent that has any) pulse red from that frame on, and take their own
// colours back when the mark is cleared at the respawn.
#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/media/Media.h"

namespace game {

class KillerMark : public engine::Behaviour {
public:
    // Marks `killer` (again, if it already carries a mark) and returns the mark.
    static KillerMark* Mark(engine::GameObject& killer);

    // Puts every marked picture back to its own colour; the mark rests until marked again.
    void Clear();
    // Whether the mark is showing.
    bool showing() const { return showing_; }
    // The tint the pictures have now.
    engine::Color tint() const { return Tint(time_); }

    // Every frame while showing: the pulse.
    void Update() override;
    // A killer switched off or removed takes its own colours back with it.
    void OnDisable() override;

private:
    // The pulse: from full red to a lighter red and back, kPulseHz times a second. It never
    // reaches the picture's own colour, so a still taken at any moment shows the mark.
    static constexpr float kPulseHz = 4.f;
    static constexpr engine::Color kStrong{1.f, 0.15f, 0.15f, 1.f};
    static constexpr engine::Color kLight{1.f, 0.55f, 0.55f, 1.f};
    static engine::Color Tint(float t);

    struct Marked {
        engine::Ref<engine::SpriteRenderer> look;
        engine::Color own;
    };
    void Begin(engine::GameObject& killer);
    void Apply();

    std::vector<Marked> marked_;
    float time_ = 0;
    bool showing_ = false;
};

}  // namespace game
