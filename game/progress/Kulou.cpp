/*
 * Adds up frame time and, once it passes count, instantiates the template below the skull and
 * parents it to a container looked up once in Start.
 */
#include "game/progress/Kulou.h"

#include "engine/core/Engine.h"

namespace game {

void Kulou::Describe(engine::TypeBuilder<Kulou>& b) {
    b.Field("hyTemplate", &Kulou::hyTemplate)
        .Field("count", &Kulou::count)
        .Field("timer", &Kulou::timer)
        .Field("mapManager", &Kulou::mapManager)
        .Op("SetCountTime", &Kulou::SetCountTime);
}

void Kulou::Start() { mapManager = engine::Ref<engine::GameObject>(engine().FindByPath("PlayingThree/MapManager")); }

void Kulou::Update() {
    timer += engine().time().deltaTime;
    if (!(timer > count)) return;
    if (hyTemplate) {
        const engine::Vec3 at = transform().position();
        engine::GameObject* fire = engine().Instantiate(hyTemplate, {at.x, at.y - dropBelow, at.z}, 0);
        if (engine::GameObject* container = mapManager.get()) fire->SetParent(container);
    }
    // Runs even without a template, and drops the overshoot: at 5.02 the extra 0.02 is not carried
    // over.
    timer = 0;
}

}  // namespace game
