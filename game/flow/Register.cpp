// The flow component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/flow/EndingScreen.h"
#include "game/flow/GamePanelHome.h"
#include "game/flow/GameRoot.h"
#include "game/flow/PlayingFour.h"
#include "game/flow/PlayingOne.h"
#include "game/flow/PlayingThree.h"
#include "game/flow/PlayingTwo.h"
#include "game/flow/ResetObject.h"
#include "game/flow/SceneFourGameRoot.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeGameRoot.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoGameRoot.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/SettingsPanel.h"
#include "game/flow/StartController.h"
#include "game/flow/StartMenu.h"
#include "game/flow/UILose.h"
#include "game/flow/UIManager.h"
#include "game/flow/UISuccess.h"

namespace game {

// Adds each component class to the single registry that TypeRegistry::Get() returns, under a
// string spelled like the class. The template argument is checked by the compiler but the string
// is not, so a misspelled or stale name still builds, and renaming a class leaves its registered
// name as it was until the string is edited too. PlayPanel has no entry: its constructor is
// protected, and only the four chapter panels built on it are added. A new flow component needs
// its header included above and its own line here.
void RegisterFlowTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<EndingScreen>("EndingScreen");
    r.Add<GamePanelHome>("GamePanelHome");
    r.Add<GameRoot>("GameRoot");
    r.Add<PlayingFour>("PlayingFour");
    r.Add<PlayingOne>("PlayingOne");
    r.Add<PlayingThree>("PlayingThree");
    r.Add<PlayingTwo>("PlayingTwo");
    r.Add<ResetObject>("ResetObject");
    r.Add<SceneFourGameRoot>("SceneFourGameRoot");
    r.Add<SceneFourUIManager>("SceneFourUIManager");
    r.Add<SceneThreeGameRoot>("SceneThreeGameRoot");
    r.Add<SceneThreeUIManager>("SceneThreeUIManager");
    r.Add<SceneTwoGameRoot>("SceneTwoGameRoot");
    r.Add<SceneTwoUIManager>("SceneTwoUIManager");
    r.Add<SettingsPanel>("SettingsPanel");
    r.Add<StartController>("StartController");
    r.Add<StartMenu>("StartMenu");
    r.Add<UILose>("UILose");
    r.Add<UIManager>("UIManager");
    r.Add<UISuccess>("UISuccess");
}

}  // namespace game
