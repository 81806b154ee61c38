/*
 * Places the player from a stored position and keeps a count of seconds in the preferences store.
 * OnEnable starts the StartTime sequence, which idles frame by frame until timePause is true;
 * Update arranges that through a delayed SetTimeFlag. Start seeds missing keys and hands the new
 * player to PlacePlayer, which parses the stored text with Split and Number. The count is reread
 * from the store on each tick, so it carries on from there after a deactivation.
 */
#include "game/progress/GameManager.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/progress/ProgressKeys.h"

namespace game {

engine::Ref<GameManager> GameManager::Instance;

namespace {

// Empty pieces are kept and there is always at least one: "1&&2" gives "1", "" and "2", and an
// empty text gives one empty piece.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> pieces;
    size_t from = 0;
    while (true) {
        size_t at = text.find(sep, from);
        pieces.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return pieces;
        from = at + 1;
    }
}

// The whole piece as a decimal number ('.' as the point, whatever the locale), or nothing.
std::optional<float> Number(std::string_view piece) {
    float v = 0;
    const char* end = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), end, v);
    // from_chars stops at the first character it can't use, so ptr must also reach the end: "1.5x"
    // yields 1.5 but is refused. An empty piece fails through ec.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::string Listed(const std::vector<std::string>& pieces) {
    std::string s = "[";
    for (size_t i = 0; i < pieces.size(); ++i) s += (i ? ", " : "") + pieces[i];
    return s + "]";
}

std::string Decimal(float v) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

}  // namespace

void GameManager::Describe(engine::TypeBuilder<GameManager>& b) {
    b.Field("attackNum", &GameManager::attackNum)
        .Field("playerNum", &GameManager::playerNum)
        .Field("playerTemplate", &GameManager::playerTemplate)
        .Field("hqNum", &GameManager::hqNum)
        .Field("timeText", &GameManager::timeText)
        .Field("timeNum", &GameManager::timeNum)
        .Field("timePause", &GameManager::timePause)
        .Op("SetTimeFlag", &GameManager::SetTimeFlag)
        .Op("ShowTimeScore", &GameManager::ShowTimeScore);
}

void GameManager::Awake() { Instance = this; }

void GameManager::OnEnable() { ShowTimeScore(); }

// Clearing counting_ lets the next OnEnable start a new sequence; left set, it would make
// ShowTimeScore return early and the count would not resume.
void GameManager::OnDisable() { counting_ = false; }  // the host ends the sequence with it

void GameManager::Start() {
    engine::Preferences& prefs = engine().prefs();
    if (!prefs.HasKey(keys::kHqNum)) prefs.SetString(keys::kHqNum, defaults::kHqNum);
    if (!prefs.HasKey(keys::kTimeNum)) prefs.SetInt(keys::kTimeNum, defaults::kTimeNum);
    engine::GameObject* copy = playerTemplate ? engine().Instantiate(playerTemplate) : nullptr;
    player_ = copy;
    PlacePlayer(copy);
}

// copy may be null: the key is still seeded or read and logged, and only the move is skipped.
void GameManager::PlacePlayer(engine::GameObject* copy) {
    engine::Preferences& prefs = engine().prefs();
    const bool stored = prefs.HasKey(keys::kPlayerPosition);
    engine::Log::Write(stored ? "True" : "False");
    auto place = [copy](engine::Vec3 at) {
        if (copy) copy->transform().SetPosition(at);
    };
    if (!stored) {
        prefs.SetString(keys::kPlayerPosition, defaults::kPlayerPosition);
        place(kDefaultPosition);
        return;
    }
    const std::string text = prefs.GetString(keys::kPlayerPosition);
    const std::vector<std::string> pieces = Split(text, '&');
    // Two pieces are enough and later ones don't affect the position: "3&1.5&9" puts the player at
    // (3, 1.5, 0).
    std::optional<float> x = pieces.size() >= 2 ? Number(pieces[0]) : std::nullopt;
    std::optional<float> y = pieces.size() >= 2 ? Number(pieces[1]) : std::nullopt;
    if (!x || !y) {
        // Not "x&y&z": the player still needs somewhere to stand. The stored text is left alone.
        engine::Log::Write("PlayerPosition 无法解析，使用默认位置：" + text);
        place(kDefaultPosition);
        return;
    }
    engine::Log::Write(Listed(pieces));
    for (const std::string& p : pieces) engine::Log::Write(p);
    engine::Log::Write(pieces[0]);
    engine::Log::Write(pieces[1]);
    engine::Log::Write(Decimal(*x));
    engine::Log::Write(Decimal(*y));
    place({*x, *y, 0.f});
}

void GameManager::Update() {
    // Deactivation doesn't clear this latch, so the delayed call is requested once per manager.
    if (flagAsked_) return;
    flagAsked_ = true;
    Invoke("SetTimeFlag", kFlagDelay);
}

void GameManager::SetTimeFlag() { timePause = true; }

void GameManager::ShowTimeScore() {
    if (counting_ || !gameObject()->activeInHierarchy()) return;
    counting_ = true;
    StartSequence(StartTime());
}

engine::Sequence GameManager::StartTime() {
    engine::Preferences& prefs = engine().prefs();
    double due = -1;  // scaled time of the next count; seconds are kept from drifting by a frame each
    while (true) {
        if (!timePause) {
            // Gives control back for a frame; without it the loop would spin without end on an
            // unchanged flag.
            co_await engine::NextFrame();
            continue;
        }
        if (!prefs.HasKey(keys::kTimeNum)) {
            // assign, not = "0": GCC 12 at -O3 takes the literal's copy for an overlapping one.
            if (engine::Text* t = timeText.get()) t->text.assign(1, '0');
            // Drops the old deadline, so a key that comes back gets a full second before its first
            // count.
            due = -1;
            co_await engine::NextFrame();
            continue;
        }
        const double now = engine().time().time;
        if (due < 0) due = now + kTick;
        co_await engine::Wait{static_cast<float>(due - now)};
        // The next deadline builds on the last one, not on the moment of waking: with due at 11
        // and waking at 11.02, the next wait is 0.98 s, up to 12.
        due += kTick;
        const int num = prefs.GetInt(keys::kTimeNum) + 1;
        prefs.SetInt(keys::kTimeNum, num);
        if (engine::Text* t = timeText.get()) t->text = std::to_string(num);
    }
}

}  // namespace game
