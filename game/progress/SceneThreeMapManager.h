// SceneThreeMapManager: chapter three's map manager. Every frame it shows the map of the stored
// checkpoint (a new checkpoint, written by the game or by anyone else, shows on the next frame),
// which also decides which reset group the play panel can find. Its two reset operations, called
// by the sections' event lists, bring the keys and the hidden tile layers back.
#pragma once
#include "engine/core/Registry.h"
#include "game/ScenePath.h"
#include "game/progress/ChapterThreeMaps.h"
#include "game/progress/ProgressKeys.h"

namespace game {

class SceneThreeMapManager : public engine::Behaviour, public LevelNumReader {
public:
    static void Describe(engine::TypeBuilder<SceneThreeMapManager>& b);

    // Chapter three only: with a record { tag "3", name "NodeTwo" } in "LevelThree.json" shows
    // MapTwo and ResetObjectTwo, with "NodeThree" MapThree and ResetObjectThree, the other four
    // hidden; "NodeOne", another chapter's tag, no file or no record: the maps stay as they are.
    void ShowMapObjects();
    // First section's reset: its two keys and the first hidden tile layer come back.
    void ResetTwo();
    // Second section's reset: its key and the second hidden tile layer come back.
    void ResetThree();

    // Every frame: ShowMapObjects. Must not be made to skip frames: the switch holds every frame.
    void Update() override;

private:
    ChapterThreeMapSet maps_;
    ScenePath firstKey_{"PlayingThree/Map/ResetObject/yaoshi"};
    ScenePath firstKeyTwo_{"PlayingThree/Map/ResetObject/yaoshi1"};
    ScenePath firstTiles_{"PlayingThree/Grid/TilemapHideOne"};
    ScenePath secondKey_{"PlayingThree/Map/ResetObjectTwo/yaoshi"};
    ScenePath secondTiles_{"PlayingThree/Grid/TilemapHideTwo"};
};

}  // namespace game
