// PanelManager: the panel stack of a chapter scene, the panel templates it registered and the
// panels made from them. The four chapter managers (UIManager, SceneTwoUIManager, ...) are this
// class with their chapter's play panel, their own static instance and, for chapter one only,
// log lines.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "game/flow/UIBase.h"

namespace game {

// What tells one chapter's manager from another's.
struct PanelFamily {
    const char* playPanel;  // the chapter's play panel, registered first and pushed at start
    bool writesLog;         // only chapter one's manager logs its pushes and pops
};

class PanelManager : public engine::Behaviour {
public:
    template <class T>
    static void Describe(engine::TypeBuilder<T>& b) {
        b.Field("ResourceDir", &PanelManager::ResourceDir);
        b.Op("PopUIPanel", &PanelManager::PopUIPanel);
    }

    // The sub-folder of the resource folder that holds the panel templates.
    std::string ResourceDir = "UI";

    // Makes the named panel the live one, pausing the one below. A name with no registered
    // template throws after the old top was paused; the stack itself is left as it was.
    void PushUIPanel(const std::string& UIName);
    // Removes the live panel and wakes the one under it; nothing happens on an empty stack.
    void PopUIPanel();

    const PanelFamily& family() const { return family_; }
    // Panels on the stack, bottom first (the live one is last).
    std::vector<UIBase*> StackedPanels() const;
    // Every panel this manager can push, by name.
    std::vector<std::string> PanelNames() const;

protected:
    explicit PanelManager(PanelFamily family) : family_(family) {}
    // Creation: the host runs every creation hook of a scene before any start, so the
    // templates are registered before the chapter root pushes its play panel.
    void Awake() override;
    // Makes this manager its class's static instance.
    virtual void ClaimInstance() = 0;

private:
    // The panel for the name, made from its template the first time it is asked for.
    UIBase* GetUIBase(const std::string& UIName);
    // Registers the template ResourceDir/UIName if the resource folder has it.
    void AddUIBase(const std::string& UIName);

    PanelFamily family_;
    std::vector<engine::Ref<UIBase>> UIStack;
    std::map<std::string, engine::Ref<UIBase>, std::less<>> currentUIDict;
    std::map<std::string, engine::TemplateRef, std::less<>> UIObjectDict;
};

// A chapter's manager class: PanelManager plus a static instance of its own, the manager created
// last (it reads as none once that manager's scene is gone).
template <class Self>
class ChapterPanelManager : public PanelManager {
public:
    static Self* Instance() { return instance_.get(); }

protected:
    using PanelManager::PanelManager;
    void ClaimInstance() override { instance_ = static_cast<Self*>(this); }

private:
    static inline engine::Ref<Self> instance_;
};

// A chapter root: at the start of its chapter scene it pushes the chapter's play panel on its
// chapter's manager. It does nothing else.
class ChapterRoot : public engine::Behaviour {
protected:
    // Creation: the chapter scene claims the progress keys for its own chapter (see
    // ClaimChapterOfScene), before anything of the scene starts.
    void Awake() override;
    // Once, in the first frame of the scene, after every creation hook of it.
    void Start() override;
    // The chapter's manager, or none when the scene has no live one.
    virtual PanelManager* Manager() const = 0;
};

}  // namespace game
