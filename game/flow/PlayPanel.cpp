#include "game/flow/PlayPanel.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "game/flow/ResetObject.h"
#include "game/player/FollowPlayer.h"
#include "game/player/Player.h"
#include "game/player/PlayerOne.h"
#include "game/progress/ChapterResults.h"
#include "game/progress/CheckpointWindows.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SoundManager.h"

namespace game {

namespace {

// The reset group of each node, as the sections are named under "Map".
struct NodeGroup {
    const char* node;
    const char* group;
};
// A section added to the map needs a row here; otherwise its checkpoint counts as an unknown node
// and the first group asked is reset.
constexpr NodeGroup kNodeGroups[] = {
    {"NodeOne", "ResetObject"},
    {"NodeTwo", "ResetObjectTwo"},
    {"NodeThree", "ResetObjectThree"},
};

const char* BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace

// chapter_ points at the table's row and does not own it; the methods use it unchecked, so the
// family must carry a chapter number the table knows.
PlayPanel::PlayPanel(PlayFamily family) : family_(family), chapter_(Chapter(family.chapter)) {}

void PlayPanel::WriteLog(std::string_view ending) const {
    engine::Log::Write("游戏场景" + std::string(chapter_->playPanel) + std::string(ending));
}

void PlayPanel::SetCameraFollow(bool on) const {
    if (engine::Camera* cam = engine::Camera::Main())
        if (auto* follow = cam->GetComponent<FollowPlayer>()) follow->SetEnabled(on);
}

// The two player classes have separate instances, so the family's flag must match the body the
// scene holds; with no live instance nothing is moved.
void PlayPanel::ResetPlayer() const {
    const std::string file(chapter_->checkpointFile);
    if (family_.chapterFourBody) {
        if (Player* p = Player::Instance.get()) p->ResetPlayer(file);
    } else {
        if (PlayerOne* p = PlayerOne::Instance.get()) p->ResetPlayer(file);
    }
}

void PlayPanel::DoOnEntering() {
    WriteLog("：DoOnEntering");
    gameObject()->SetActive(true);
    SetCameraFollow(true);
    ResetPlayer();
    // Coins count per attempt; a store that never counted any keeps no key. A chapter resumed at a
    // later checkpoint goes on with the coins its attempt had gathered.
    engine::Preferences& prefs = engine().prefs();
    if (prefs.HasKey(keys::kCoinNum) && !ResumesPastTheStart(family_.chapter)) prefs.SetInt(keys::kCoinNum, 0);
    // However the chapter was entered, its time and deaths count towards a run of it.
    results::EnsureRun(prefs, family_.chapter);
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySceneBg(family_.musicName);
}

void PlayPanel::DoOnPausing() {
    WriteLog("暂停：DoOnPausing");
    CommitPlayTime();
    gameObject()->SetActive(false);
    SetCameraFollow(false);
    if (family_.hidesPlayerOnPause) {
        if (PlayerOne* p = PlayerOne::Instance.get()) p->ResetPlayerDie();
    }
}

void PlayPanel::DoOnResuming() {
    WriteLog("：DoOnResuming");
    SetCameraFollow(true);
    // The panel must be active again before ResetSection, whose search passes over groups on
    // inactive objects.
    gameObject()->SetActive(true);
    if (family_.clearsContainer) ClearChildObjects();
    ResetPlayer();
    ResetSection();
}

void PlayPanel::DoOnExiting() {
    WriteLog("：DoOnExiting");
    CommitPlayTime();
    gameObject()->SetActive(false);
    SetCameraFollow(false);
}

void PlayPanel::Update() {
    uncommittedSeconds_ += engine().time().deltaTime;
    if (uncommittedSeconds_ >= kCommitSeconds) CommitPlayTime();
}

void PlayPanel::OnDestroy() { CommitPlayTime(); }

void PlayPanel::CommitPlayTime() {
    const int ms = static_cast<int>(uncommittedSeconds_ * 1000);
    if (ms <= 0) return;
    uncommittedSeconds_ -= ms / 1000.0;
    results::AddPlayTime(engine().prefs(), family_.chapter, ms);
}

void PlayPanel::ResetSection() const {
    // Groups on inactive objects are not found; the order is the engine's scene order.
    std::vector<ResetObject*> groups = engine().FindObjectsOfType<ResetObject>();
    engine::Log::Write("拥有重置的节点个数：-------------" + std::to_string(groups.size()));
    for (ResetObject* g : groups) {
        const std::string& name = g->gameObject()->name;
        const bool chosen = DoResetResult(name);
        engine::Log::Write("更新的节点：" + name);
        engine::Log::Write(std::string("更新的节点结果：") + BoolText(chosen));
        // With a checkpoint at NodeTwo and groups found as ResetObject, ResetObjectTwo, the first
        // answers no, the second is reset and the search ends. If no group answers yes, none is
        // reset.
        if (chosen) {
            g->Reset();
            return;
        }
    }
}

bool PlayPanel::DoResetResult(const std::string& name) const {
    // Read afresh for every group asked: the panel keeps nothing between calls.
    std::optional<GuanKaBean> record = SaveJsonFile::ReadJsonObject<GuanKaBean>(chapter_->checkpointFile);
    if (!record) return true;
    if (!record->tag || *record->tag != chapter_->tag || !record->name) return true;
    // For a record at NodeTwo, "ResetObjectTwo" gives true and "ResetObject" gives false.
    for (const NodeGroup& n : kNodeGroups)
        if (*record->name == n.node) return name == n.group;
    return true;
}

void PlayPanel::ClearChildObjects() {
    engine::GameObject* container = engine().FindByPath(std::string(chapter_->playPanel) + "/MapManager");
    if (!container) return;
    // The list is copied, so destroying a child cannot disturb the loop over it.
    const std::vector<engine::GameObject*> children = container->children();
    for (engine::GameObject* child : children) engine().Destroy(child);
}

}  // namespace game
