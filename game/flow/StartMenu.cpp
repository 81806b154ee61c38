/*
 * Draws the chapter select and turns button presses into a chapter start. Start binds the buttons
 * and reads the progress keys once; the maxNum read there decides which tiles are drawn open and
 * which presses are refused. A press on a tile either changes the shared selection, num and
 * levelName, or sets a locked tile shaking for Update to animate. BeginGame stores the selection
 * and, for a playable chapter, loads the scene only from the callback of the checkpoint write.
 */
#include "game/flow/StartMenu.h"

#include <array>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/flow/ChapterOpening.h"
#include "game/progress/ChapterResults.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SoundManager.h"

namespace game {

namespace {

constexpr const char* kTitleScene = "Start";

// Indexed by chapter minus one, so the order matters. If kPlayableChapters grows, a name must be
// added too: entries left out would be null pointers, which ChapterButtonPath cannot append to a
// string.
constexpr std::array<const char*, kPlayableChapters> kButtonNames{"LevelOne", "LevelTwo", "LevelThree", "LevelFour"};

}  // namespace

void StartMenu::Describe(engine::TypeBuilder<StartMenu>& b) {
    b.Field("close", &StartMenu::close);
    b.Field("ok", &StartMenu::ok);
    b.Field("levelOne", &StartMenu::levelOne);
    b.Field("levelTwo", &StartMenu::levelTwo);
    b.Field("levelThree", &StartMenu::levelThree);
    b.Field("levelFour", &StartMenu::levelFour);
    b.Field("levelFive", &StartMenu::levelFive);
    b.Field("levelSix", &StartMenu::levelSix);
    b.Field("spritesArray", &StartMenu::spritesArray);
    b.Op("BackGame", &StartMenu::BackGame);
    b.Op("BeginGame", &StartMenu::BeginGame);
    b.Op("StartLevelOne", &StartMenu::StartLevelOne);
    b.Op("StartLevelTwo", &StartMenu::StartLevelTwo);
    b.Op("StartLevelThree", &StartMenu::StartLevelThree);
    b.Op("StartLevelFour", &StartMenu::StartLevelFour);
    b.Op("StartLevelFive", &StartMenu::StartLevelFive);
    b.Op("StartLevelSix", &StartMenu::StartLevelSix);
}

// Chapter 3 gives "Canvas/BgPanel/Panel/LevelThree"; a number outside the playable range, such as
// 5, gives an empty path.
std::string StartMenu::ChapterButtonPath(int chapter) {
    if (chapter < 1 || chapter > kPlayableChapters) return {};
    return std::string("Canvas/BgPanel/Panel/") + kButtonNames[static_cast<size_t>(chapter - 1)];
}

std::string StartMenu::LockImagePath(int chapter) {
    std::string button = ChapterButtonPath(chapter);
    return button.empty() ? button : button + "/Image";
}

void StartMenu::Start() {
    // Every button is set in the scene; one left unset is skipped rather than bound.
    auto bind = [this](const engine::Ref<engine::Button>& button, void (StartMenu::*handler)()) {
        if (button) button->AddListener(this, [this, handler] { (this->*handler)(); });
    };
    bind(close, &StartMenu::BackGame);
    bind(ok, &StartMenu::BeginGame);
    bind(levelOne, &StartMenu::StartLevelOne);
    bind(levelTwo, &StartMenu::StartLevelTwo);
    bind(levelThree, &StartMenu::StartLevelThree);
    bind(levelFour, &StartMenu::StartLevelFour);
    bind(levelFive, &StartMenu::StartLevelFive);
    bind(levelSix, &StartMenu::StartLevelSix);

    // Read once: a change to the stored keys while this menu is open does not reach the open tiles
    // or the lock checks.
    const engine::Preferences& prefs = engine::E().prefs();
    lockLevel = prefs.GetString(keys::kLevelLock);
    maxNum = prefs.GetInt(keys::kLevelMaxNum);

    // The scene is drawn with only chapter one open. Opening chapter four as well once it is
    // reached keeps the screen honest: it can be selected and started from then on.
    if (maxNum >= 4) {
        ShowOpen(2);
        ShowOpen(3);
        ShowOpen(4);
    } else if (maxNum == 3) {
        ShowOpen(2);
        ShowOpen(3);
    } else if (maxNum == 2) {
        ShowOpen(2);
    }
    ShowBestResults();
}

std::string StartMenu::BestLine(const BestResult& best) {
    return "\u2620" + std::to_string(best.deaths) + "  " + results::FormatTime(best.ms);
}

void StartMenu::ShowBestResults() {
    const engine::Preferences& prefs = engine::E().prefs();
    for (int chapter = 1; chapter <= kPlayableChapters; ++chapter) {
        engine::GameObject* line = engine::E().FindByPath(ChapterButtonPath(chapter) + "/Best");
        engine::Text* text = line ? line->GetComponent<engine::Text>() : nullptr;
        if (!text) continue;
        const std::optional<BestResult> best = results::BestOf(prefs, chapter);
        text->text = best ? BestLine(*best) : std::string();
    }
}

void StartMenu::ShowOpen(int chapter) {
    SetFrame(chapter, 0);
    if (engine::GameObject* lock = engine::E().FindByPath(LockImagePath(chapter))) lock->SetActive(false);
}

void StartMenu::SetFrame(int chapter, size_t frame) {
    // With a single entry in spritesArray, frame 1 is skipped: the selection still changes, but no
    // tile shows it.
    if (frame >= spritesArray.size()) return;
    engine::GameObject* button = engine::E().FindByPath(ChapterButtonPath(chapter));
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>()) image->sprite = spritesArray[frame];
}

void StartMenu::SelectChapter(int k) {
    // Chapter one skips the lock test whatever maxNum holds. For the others maxNum must reach k:
    // with maxNum 2, chapter 2 is selected and chapter 3 is refused, which leaves num and
    // levelName as they were.
    if (k > 1 && maxNum < k) {
        RefuseLocked(k);
        return;
    }
    const ChapterInfo* chapter = Chapter(k);
    if (!chapter) return;
    num = k;
    levelName = std::string(chapter->levelName);
    SetFrame(k, 1);
    // With chapter one the only open one there is nothing else to clear.
    if (k == 1 && maxNum < 2) return;
    for (int other = 1; other <= kPlayableChapters; ++other)
        if (other != k) SetFrame(other, 0);
}

void StartMenu::RefuseLocked(int k) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayLocked();
    engine::GameObject* button = engine::E().FindByPath(ChapterButtonPath(k));
    engine::UIRect* rect = button ? button->GetComponent<engine::UIRect>() : nullptr;
    if (!rect) return;
    if (shakeLeft_ > 0 && shakeChapter_ != k) {
        // Another button was still shaking: put it back first.
        if (engine::GameObject* old = engine::E().FindByPath(ChapterButtonPath(shakeChapter_)))
            if (auto* r = old->GetComponent<engine::UIRect>()) r->offset.x = shakeBaseX_;
    }
    // The base is read only from a tile at rest. A second tap on the same tile while it is
    // displaced by 5 keeps the old base and just restarts the timer; reading it again would leave
    // the tile 5 off for good. This has to come before shakeChapter_ changes.
    if (shakeLeft_ <= 0 || shakeChapter_ != k) shakeBaseX_ = rect->offset.x;
    shakeChapter_ = k;
    shakeLeft_ = kShakeSeconds;
}

void StartMenu::Update() {
    if (shakeLeft_ <= 0) return;
    // Unscaled time, so the shake also runs out while game time is slowed or stopped.
    shakeLeft_ -= engine::E().time().unscaledDeltaTime;
    engine::GameObject* button = engine::E().FindByPath(ChapterButtonPath(shakeChapter_));
    engine::UIRect* rect = button ? button->GetComponent<engine::UIRect>() : nullptr;
    if (!rect) return;
    if (shakeLeft_ <= 0) {
        rect->offset.x = shakeBaseX_;
        return;
    }
    // The swing fades linearly and the sine starts from 0, so the tile leaves its place without a
    // jump. Halfway, with 0.175 s left, the width is 8 * 0.5 = 4 and the angle 0.175 * 55 = 9.625
    // radians, which puts the tile about -0.8 from its base.
    const float swing = kShakeWidth * (shakeLeft_ / kShakeSeconds);
    rect->offset.x = shakeBaseX_ + swing * std::sin((kShakeSeconds - shakeLeft_) * kShakeSpeed);
}

void StartMenu::SelectExtraChapter(int k) {
    if (maxNum > k) return;
    const ChapterInfo* chapter = Chapter(k);
    if (!chapter) return;
    num = k;
    levelName = std::string(chapter->levelName);
}

void StartMenu::StartLevelOne() { SelectChapter(1); }
void StartMenu::StartLevelTwo() { SelectChapter(2); }
void StartMenu::StartLevelThree() { SelectChapter(3); }
void StartMenu::StartLevelFour() { SelectChapter(4); }
void StartMenu::StartLevelFive() { SelectExtraChapter(5); }
void StartMenu::StartLevelSix() { SelectExtraChapter(6); }

void StartMenu::BackGame() { engine::E().LoadScene(kTitleScene); }

void StartMenu::BeginGame() {
    // maxNum must be at least 1 for the default selection, chapter one, to start.
    if (num > maxNum) return;
    engine::Engine& e = engine::E();
    e.prefs().SetString(keys::kLevelName, levelName);
    e.prefs().SetInt(keys::kLevelNum, num);

    const ChapterInfo* chapter = Chapter(num);
    if (!chapter) return;
    if (!chapter->playable()) {
        // Chapters five and six have a scene name and nothing else: no checkpoint to reset.
        e.LoadScene(chapter->sceneName);
        return;
    }
    // The chapter opens once its first checkpoint is known to be written (on the next frame).
    WriteFirstCheckpoint(num, [num = num, scene = std::string(chapter->sceneName)](bool ok) {
        if (!ok) return;
        engine::Engine& host = engine::E();
        results::BeginRun(host.prefs(), num);
        host.LoadScene(scene);
    });
}

}  // namespace game
