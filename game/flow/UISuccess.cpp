#include "game/flow/UISuccess.h"

#include <string>

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SoundManager.h"

namespace game {

namespace {

// What completing a chapter opens: the next chapter's progress keys, its first checkpoint and
// its scene. Row i is for chapter i + 1 completed.
struct NextChapter {
    const char* logFirst;      // written before anything else, or nullptr
    int levelNum;              // "level_num" and "level_max_num"
    const char* levelName;     // "level_name"; also the record's type
    const char* levelLock;     // "level_lock"
    const char* tag;           // the record's chapter tag
    float x, y, z;             // the record's position: where the next chapter starts
    const char* file;          // checkpoint file of the next chapter
    bool destroysPlayer;       // chapter four brings its own body: the carried player goes
    const char* scene;         // loaded once the checkpoint is written
    const char* writeFailure;  // logged instead when the checkpoint could not be written
};

constexpr NextChapter kNext[] = {
    {nullptr, 2, "LevelTwo", "0#0#1#1#1#1", "2", -8.f, 0.f, 0.f, "LevelTwo.json", false, "SceneTwo",
     "重置第二关数据异常啦"},
    {"准备第三关啦", 3, "LevelThree", "0#0#0#1#1#1", "3", -6.f, -1.7f, 0.f, "LevelThree.json", false, "SceneThree",
     "重置第3关数据异常啦"},
    {nullptr, 4, "LevelFour", "0#0#0#0#1#1", "4", 7.f, 1.f, 0.f, "LevelFour.json", true, "SceneFour",
     "重置第4关数据异常啦"},
};

}  // namespace

void UISuccess::Describe(engine::TypeBuilder<UISuccess>& b) {
    b.Field("start", &UISuccess::start)
        .Field("levelText", &UISuccess::levelText)
        .Field("coinText", &UISuccess::coinText)
        .Field("dieText", &UISuccess::dieText)
        .Field("exit", &UISuccess::exit)
        .Op("OnSuccessPlayClick", &UISuccess::OnSuccessPlayClick)
        .Op("OnExitClick", &UISuccess::OnExitClick);
}

void UISuccess::Start() {
    if (engine::Button* b = start.get()) b->AddListener(this, [this] { OnSuccessPlayClick(); });
    if (engine::Button* b = exit.get()) b->AddListener(this, [this] { OnExitClick(); });
    const engine::Preferences& prefs = engine().prefs();
    num = prefs.GetInt(keys::kLevelNum);
    maxNum = prefs.GetInt(keys::kLevelMaxNum);
    if (engine::Text* t = levelText.get()) t->text = "Level  " + std::to_string(num);
    if (engine::Text* t = coinText.get()) t->text = std::to_string(prefs.GetInt(keys::kCoinNum));
    if (engine::Text* t = dieText.get()) t->text = std::to_string(prefs.GetInt(keys::kDieNum));
    if (SoundManager* s = SoundManager::Instance.get()) s->StopBg();
}

void UISuccess::DoOnEntering() {
    engine::Log::Write("成功场景：DoOnEntering");
    gameObject()->SetActive(true);
    index = 0;
}

void UISuccess::DoOnPausing() {
    engine::Log::Write("成功场景：DoOnPausing");
    gameObject()->SetActive(false);
}

void UISuccess::DoOnResuming() {
    engine::Log::Write("成功场景：DoOnResuming");
    gameObject()->SetActive(true);
}

void UISuccess::DoOnExiting() {
    engine::Log::Write("成功场景：DoOnExiting");
    gameObject()->SetActive(false);
}

void UISuccess::OnSuccessPlayClick() {
    if (index != 0) return;
    if (num < 1 || num > 3) {
        index = 1;
        return;
    }
    const NextChapter& row = kNext[num - 1];
    if (row.logFirst) engine::Log::Write(row.logFirst);
    engine::Preferences& prefs = engine().prefs();
    prefs.SetInt(keys::kLevelNum, row.levelNum);
    prefs.SetInt(keys::kLevelMaxNum, row.levelNum);
    prefs.SetString(keys::kLevelName, row.levelName);
    prefs.SetString(keys::kLevelLock, row.levelLock);

    GuanKaBean record;
    record.type = row.levelName;
    record.name = "NodeOne";
    record.tag = row.tag;
    record.x = row.x;
    record.y = row.y;
    record.z = row.z;
    if (row.destroysPlayer) {
        if (engine::GameObject* player = engine().FindWithTag(tags::kPlayer)) engine().Destroy(player);
    }

    if (SaveJsonFile::WriteJsonContent(record, row.file))
        engine().LoadScene(row.scene);
    else
        engine::Log::Write(row.writeFailure);
    index = 1;
}

void UISuccess::OnExitClick() {
    engine().LoadScene("Start");
    if (SoundManager* s = SoundManager::Instance.get()) s->StopBg();
}

}  // namespace game
