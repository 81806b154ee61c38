// Loader: builds scene objects from content JSON (scenes and templates).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

class Engine;

class LoadContext {
public:
    LoadContext(Engine& e, std::string file) : engine(e), file(std::move(file)) {}
    Engine& engine;
    std::string file;
    std::string entry;                        // the entry being read, for messages
    std::vector<GameObject*> roots;           // roots made by this load
    std::vector<GameObject*> created;         // every object made, in creation order
    std::vector<std::function<void()>> fixups;  // run once every object exists

    // Resolves "A/B/C" against this load's roots first, then the scene.
    GameObject* ResolvePath(std::string_view path) const;
    [[noreturn]] void Fail(const std::string& what) const;
};

class Loader {
public:
    // Creates the object tree of `node` under parent (nullptr: a root). Hooks are not run.
    static GameObject* Build(const Json& node, GameObject* parent, LoadContext& ctx,
                             const std::shared_ptr<const Json>& doc);
    // Runs fixups, then creation and enable hooks of every active created object.
    static void Finish(LoadContext& ctx);
};

}  // namespace engine
