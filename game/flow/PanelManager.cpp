#include "game/flow/PanelManager.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/flow/ChapterOpening.h"

namespace game {

namespace {
// The failure panel shows, behind it, a dimmed still of the moment the player died, so where and
// how stay visible while the paused play panel hides the map.
constexpr const char* kPanelOverStill = "UILose";
constexpr float kStillDim = 0.45f;
}  // namespace

void PanelManager::Awake() {
    ClaimInstance();
    AddUIBase(family_.playPanel);
    AddUIBase("UILose");
    AddUIBase("UISuccess");
}

void PanelManager::AddUIBase(const std::string& UIName) {
    engine::TemplateRef t{ResourceDir + "/" + UIName};
    // A template the resource folder lacks is skipped without a word; pushing it fails later.
    if (!engine().resources().Resolve(t.name)) return;
    // Read now, with the scene: the panel is made on the chapter's first frame (or at a death, or
    // at the goal), and that frame should not be the one that parses its files.
    engine().Preload(t.name);
    UIObjectDict[UIName] = std::move(t);
}

UIBase* PanelManager::GetUIBase(const std::string& UIName) {
    if (auto it = currentUIDict.find(UIName); it != currentUIDict.end() && it->second) return it->second.get();

    auto t = UIObjectDict.find(UIName);
    if (t == UIObjectDict.end()) throw std::out_of_range("no panel template registered under \"" + UIName + "\"");
    engine::GameObject* copy = engine().Instantiate(t->second);
    copy->name = UIName;
    auto* panel = copy->GetComponent<UIBase>();
    if (!panel) {
        engine().Destroy(copy);
        throw std::runtime_error("panel template \"" + t->second.name + "\" has no panel component on its root");
    }
    currentUIDict[UIName] = panel;
    return panel;
}

void PanelManager::PushUIPanel(const std::string& UIName) {
    // Taken before the top panel pauses: the world still shows as the player last saw it.
    if (UIName == kPanelOverStill) engine().HoldStill(kStillDim);
    if (!UIStack.empty()) {
        if (UIBase* top = UIStack.back().get()) top->DoOnPausing();
    }
    UIBase* panel = GetUIBase(UIName);
    if (family_.writesLog) engine::Log::Write("新加入的：" + panel->gameObject()->name);
    panel->DoOnEntering();
    UIStack.push_back(panel);
}

void PanelManager::PopUIPanel() {
    if (family_.writesLog) {
        engine::Log::Write("-----------------开始出栈了");
        engine::Log::Write(std::to_string(UIStack.size()));
    }
    if (UIStack.empty()) return;
    engine::Ref<UIBase> popped = UIStack.back();
    UIStack.pop_back();
    if (UIBase* p = popped.get()) {
        if (p->gameObject()->name == kPanelOverStill) engine().ReleaseStill();
        p->DoOnExiting();
    }
    if (family_.writesLog) {
        engine::Log::Write(std::to_string(UIStack.size()));
        for (auto it = UIStack.rbegin(); it != UIStack.rend(); ++it)
            if (UIBase* p = it->get()) engine::Log::Write(p->LogText());
    }
    if (!UIStack.empty()) {
        if (UIBase* top = UIStack.back().get()) top->DoOnResuming();
    }
}

std::vector<std::string> PanelManager::PanelNames() const {
    std::vector<std::string> out;
    for (const auto& [name, t] : UIObjectDict) out.push_back(name);
    return out;
}

std::vector<UIBase*> PanelManager::StackedPanels() const {
    std::vector<UIBase*> out;
    for (const auto& p : UIStack) out.push_back(p.get());
    return out;
}

void ChapterRoot::Awake() { ClaimChapterOfScene(); }

void ChapterRoot::Start() {
    if (PanelManager* m = Manager()) m->PushUIPanel(m->family().playPanel);
}

}  // namespace game
