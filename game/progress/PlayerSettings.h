// PlayerSettings: the player's own choices, kept in the preference store under keys of their own
// that nothing in the game's progress reads: music and effects volume, the size, opacity and hand
// of the touch controls, and where the player dragged the stick and the jump button. A value that
// is missing reads as its default; one of the wrong type or out of range reads as its default too,
// with a log line naming the key.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class Engine;
class Preferences;
}  // namespace engine

namespace game {

namespace settings_keys {
inline constexpr std::string_view kMusicVolume = "settings_music_volume";      // int 0..100 (%)
inline constexpr std::string_view kEffectsVolume = "settings_effects_volume";  // int 0..100 (%)
inline constexpr std::string_view kControlSize = "settings_control_size";      // int 75..150 (%)
inline constexpr std::string_view kControlOpacity = "settings_control_opacity";  // int 20..100 (%)
inline constexpr std::string_view kLeftHanded = "settings_left_handed";        // int 0 or 1
inline constexpr std::string_view kVibration = "settings_vibration";          // int 0 or 1
inline constexpr std::string_view kStickPlace = "settings_stick_place";        // string "x,y" or ""
inline constexpr std::string_view kJumpPlace = "settings_jump_place";          // string "x,y" or ""
}  // namespace settings_keys

struct PlayerSettings {
    int musicVolume = 80;
    int effectsVolume = 100;
    int controlSize = 100;
    int controlOpacity = 85;
    bool leftHanded = false;
    bool vibration = true;  // a short buzz on a death and a checkpoint, where the device has one
    // Fractions of the safe area from its bottom-left corner; x < 0: the corner place.
    engine::Vec2 stickPlace{-1, -1};
    engine::Vec2 jumpPlace{-1, -1};

    static constexpr int kMinControlSize = 75, kMaxControlSize = 150;
    static constexpr int kMinOpacity = 20;

    bool operator==(const PlayerSettings&) const = default;

    // The settings in the store (defaults for what is missing or unusable, each unusable value
    // logged once per read).
    static PlayerSettings Read(const engine::Preferences& prefs);
    // Writes every setting under its key.
    void Write(engine::Preferences& prefs) const;
    // Puts the settings into the running scene: the volumes on the sound manager's sources and
    // the size, opacity, hand and places on the touch controls (every kit there is).
    void Apply(engine::Engine& e) const;

    // "x,y" with both in 0..1, or "" for the corner place.
    static std::string PlaceText(engine::Vec2 place);
};

}  // namespace game
