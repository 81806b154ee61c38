/*
 * Polls left shift each frame with two independent tests, so a press and a release seen in the
 * same frame give two lines, press first.
 */
#include "game/player/TestScripts.h"

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"

namespace game {

void TestScripts::Update() {
    engine::Input& in = engine().input();
    if (in.GetKeyDown(engine::Key::LeftShift)) engine::Log::Write(kDownLine);
    if (in.GetKeyUp(engine::Key::LeftShift)) engine::Log::Write(kUpLine);
}

}  // namespace game
