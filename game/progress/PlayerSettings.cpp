/*
 * Carries the player's choices between the preference store and the running scene. Read checks
 * type and range key by key, so one bad value costs only its own setting, while Write stores the
 * fields under the same keys without checking them. Neither of the two touches the scene; Apply
 * does that, from the fields as they stand.
 */
#include "game/progress/PlayerSettings.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/data/Preferences.h"
#include "engine/input/TouchControls.h"
#include "game/progress/SoundManager.h"

namespace game {

namespace {

void ReportBad(std::string_view key) { engine::Log::Write("设置值无效，已用默认值：" + std::string(key)); }

// The int under `key` if it is an int within lo..hi; the default otherwise.
int ReadInt(const engine::Preferences& prefs, std::string_view key, int lo, int hi, int fallback) {
    const auto& all = prefs.All();
    auto it = all.find(key);
    if (it == all.end()) return fallback;
    // get_if yields null when the stored type is not int, so a string under the key is reported
    // like a number out of range.
    const int* v = std::get_if<int>(&it->second);
    if (!v || *v < lo || *v > hi) {
        ReportBad(key);
        return fallback;
    }
    return *v;
}

std::optional<float> ParseFraction(std::string_view text) {
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "0.5x" fails, and the range test is negated so that NaN,
    // which fails both comparisons, is refused as well.
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= 0 && v <= 1)) return std::nullopt;
    return v;
}

// A place "x,y" under `key`; "" or a missing key is the corner place.
engine::Vec2 ReadPlace(const engine::Preferences& prefs, std::string_view key) {
    const engine::Vec2 corner{-1, -1};
    const auto& all = prefs.All();
    auto it = all.find(key);
    if (it == all.end()) return corner;
    const std::string* text = std::get_if<std::string>(&it->second);
    // PlaceText writes the corner place as an empty text, so this is a normal value and is not
    // logged.
    if (text && text->empty()) return corner;
    if (text) {
        const size_t comma = text->find(',');
        if (comma != std::string::npos) {
            // Split at the first comma: "0.25,0.5" gives 0.25 and 0.5, while a third number stays
            // in the y piece and makes it fail.
            auto x = ParseFraction(std::string_view(*text).substr(0, comma));
            auto y = ParseFraction(std::string_view(*text).substr(comma + 1));
            if (x && y) return {*x, *y};
        }
    }
    ReportBad(key);
    return corner;
}

}  // namespace

PlayerSettings PlayerSettings::Read(const engine::Preferences& prefs) {
    namespace k = settings_keys;
    PlayerSettings d;
    PlayerSettings s;
    s.musicVolume = ReadInt(prefs, k::kMusicVolume, 0, 100, d.musicVolume);
    s.effectsVolume = ReadInt(prefs, k::kEffectsVolume, 0, 100, d.effectsVolume);
    s.controlSize = ReadInt(prefs, k::kControlSize, kMinControlSize, kMaxControlSize, d.controlSize);
    s.controlOpacity = ReadInt(prefs, k::kControlOpacity, kMinOpacity, 100, d.controlOpacity);
    // Flags pass the same check as 0 or 1, so a stored 2 is logged and gives the default instead
    // of counting as true.
    s.leftHanded = ReadInt(prefs, k::kLeftHanded, 0, 1, d.leftHanded ? 1 : 0) == 1;
    s.vibration = ReadInt(prefs, k::kVibration, 0, 1, d.vibration ? 1 : 0) == 1;
    s.stickPlace = ReadPlace(prefs, k::kStickPlace);
    s.jumpPlace = ReadPlace(prefs, k::kJumpPlace);
    return s;
}

void PlayerSettings::Write(engine::Preferences& prefs) const {
    namespace k = settings_keys;
    prefs.SetInt(k::kMusicVolume, musicVolume);
    prefs.SetInt(k::kEffectsVolume, effectsVolume);
    prefs.SetInt(k::kControlSize, controlSize);
    prefs.SetInt(k::kControlOpacity, controlOpacity);
    prefs.SetInt(k::kLeftHanded, leftHanded ? 1 : 0);
    prefs.SetInt(k::kVibration, vibration ? 1 : 0);
    prefs.SetString(k::kStickPlace, PlaceText(stickPlace));
    prefs.SetString(k::kJumpPlace, PlaceText(jumpPlace));
}

std::string PlayerSettings::PlaceText(engine::Vec2 place) {
    // One negative coordinate is enough for the corner place; the other is then dropped.
    if (place.x < 0 || place.y < 0) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f,%.4f", static_cast<double>(place.x), static_cast<double>(place.y));
    return buf;
}

void PlayerSettings::Apply(engine::Engine& e) const {
    // Without a sound manager the volumes are skipped, but the touch controls still get their
    // values.
    if (SoundManager* sound = SoundManager::Instance.get())
        sound->SetVolumes(static_cast<float>(musicVolume) / 100.f, static_cast<float>(effectsVolume) / 100.f);
    for (engine::TouchControls* kit : e.FindObjectsOfType<engine::TouchControls>()) {
        kit->sizeScale = static_cast<float>(controlSize) / 100.f;
        kit->opacity = static_cast<float>(controlOpacity) / 100.f;
        kit->leftHanded = leftHanded;
        kit->stickPlace = stickPlace;
        kit->buttonPlace = jumpPlace;
    }
}

}  // namespace game
