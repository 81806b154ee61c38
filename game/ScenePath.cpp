/*
 * Resolves a path through a kept handle first and a full lookup second, logging only the first of
 * a run of misses.
 */
#include "game/ScenePath.h"

#include "engine/core/Engine.h"
#include "engine/data/Log.h"

namespace game {

std::string ScenePath::MissingText(std::string_view path) { return "找不到场景对象：" + std::string(path); }

engine::GameObject* ScenePath::Find() {
    if (engine::GameObject* o = found_.get(); o && !o->destroyed()) {
        // Only the root's own active flag matters here: an inactive object under an active root is
        // still returned.
        const engine::GameObject* root = o;
        while (root->parent()) root = root->parent();
        if (root->activeSelf() && !root->destroyed()) return o;
    }
    found_ = engine::Ref<engine::GameObject>(engine::E().FindByPath(path_));
    if (engine::GameObject* o = found_.get()) {
        reported_ = false;
        return o;
    }
    if (!reported_) {
        engine::Log::Write(MissingText(path_));
        reported_ = true;
    }
    return nullptr;
}

}  // namespace game
