// Loader: builds scene objects from content JSON (scenes and templates).
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

class Engine;

// The root of the file being read (a template, or a copied object) and the name its own paths
// start with there. A copy may be renamed or placed under a parent; its paths still mean itself.
struct LoadScope {
    std::string name;
    GameObject* root = nullptr;
};

class LoadContext {
public:
    LoadContext(Engine& e, std::string file) : engine(e), file(std::move(file)) {}
    Engine& engine;
    std::string file;
    std::string entry;                        // the entry being read, for messages
    LoadScope scope;                          // the file being read now
    std::vector<GameObject*> roots;           // roots made by this load
    std::vector<GameObject*> created;         // every object made, in creation order
    std::vector<std::function<void()>> fixups;  // run once every object exists
    std::vector<std::string> openFiles;       // files whose templates are being read (outermost first)
    int depth = 0;                            // children levels below the load's first object
    static constexpr int kMaxDepth = 64;
    // Far above what any scene or panel of the game holds; past them a load is refused.
    static constexpr size_t kMaxObjects = 20000;              // objects one load makes
    static constexpr size_t kMaxComponentsPerObject = 64;
    static constexpr size_t kMaxComponents = 60000;           // components one load makes
    size_t components = 0;
    // When set, the sprite and template files that field readings find are noted here.
    std::vector<std::filesystem::path>* found = nullptr;

    // Resolves "A/B/C" against this load's roots first, then the scene.
    GameObject* ResolvePath(std::string_view path) const;
    // The same, but a path starting with the scope's name means the scope's own root.
    GameObject* ResolvePath(std::string_view path, const LoadScope& within) const;
    [[noreturn]] void Fail(const std::string& what) const;
};

// Content documents deeper than this are refused before anything copies or walks them (a copy
// recurses once per level).
inline constexpr int kMaxJsonNesting = 256;
// Throws ContentError naming `file` when `doc` nests deeper than kMaxJsonNesting.
void CheckNesting(const Json& doc, const std::string& file);

// A component that adds objects of its own while its object is read from content (a map file's
// layers become children), before the object's authored children, so paths and event lists name
// them like authored children. Errors go through ctx.Fail.
class LoadExpander {
public:
    virtual ~LoadExpander() = default;
    virtual void Expand(GameObject& self, LoadContext& ctx) = 0;
};

// A cached template read once for its copies (see Loader::Plan).
struct CopyPlan;
struct PlanObject;

class Loader {
public:
    // Creates the object tree of `node` under parent (nullptr: a root). Hooks are not run.
    static GameObject* Build(const Json& node, GameObject* parent, LoadContext& ctx,
                             const std::shared_ptr<const Json>& doc);
    // Reads the cached document of template `file` into a plan for its copies: its objects in
    // order, each component's type found and each field that depends on its JSON alone read.
    // Nested templates get plans of their own through the engine. nullptr when anything in it
    // would stop a copy (a copy then goes through Build, which fails with the words it always
    // had). Quiet: throws nothing, logs nothing, makes no object.
    static std::shared_ptr<const CopyPlan> Plan(const std::shared_ptr<const Json>& doc, const std::string& file,
                                                Engine& e, std::vector<std::string>& openFiles);
    // What Build makes of the plan's document, from the plan: the same objects in the same order
    // with the same names, places, flags and fields, the same references waiting for Finish, and
    // the same errors (a field that refers to objects or files is set from its JSON as Build does).
    static GameObject* Copy(const CopyPlan& plan, GameObject* parent, LoadContext& ctx);
    // Runs fixups, then creation and enable hooks of every active created object.
    static void Finish(LoadContext& ctx);

private:
    static bool PlanEntry(const Json& node, Engine& e, std::vector<std::string>& files, LoadContext& scratch,
                          PlanObject& out);
    static GameObject* CopyEntry(const PlanObject& p, const std::shared_ptr<const Json>& doc, GameObject* parent,
                                 LoadContext& ctx);
};
}  // namespace engine
