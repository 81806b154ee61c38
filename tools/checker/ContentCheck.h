// ContentCheck: the rules a chapter's scene, play panel and layouts must keep for the game code to
// work, checked on the loaded objects (their world positions and their authored fields). Each
// broken rule is one finding naming the scene or template, the object path and the rule.
// The rules are the table Rules() below; tools/checker/README.md prints it for level designers.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace check {

struct Rule {
    const char* name;
    const char* checks;
    const char* chapters;
};

// Every rule, in the order they run.
const std::vector<Rule>& Rules();

struct Finding {
    std::string where;  // the scene or template checked, "SceneOne" or "UI/PlayingOne"
    std::string path;   // the object ("PlayingOne/Map/ResetObjectTwo/yun"), or the layout file
    std::string rule;   // a name from Rules()
    std::string detail;
    std::string Text() const { return where + ": " + path + ": " + rule + ": " + detail; }
};

// Checks the play panel rooted at `panel` (already loaded in `e`) as chapter `chapter` (1..4).
// `where` names it in the findings.
std::vector<Finding> CheckPanel(engine::Engine& e, int chapter, engine::GameObject* panel, const std::string& where);
// Checks the loaded scene of chapter `chapter`: its fixtures and the names looked up in it.
std::vector<Finding> CheckScene(engine::Engine& e, int chapter, const std::string& where);
// Checks every layout file of chapter `chapter` for unique names.
std::vector<Finding> CheckLayouts(engine::Engine& e, int chapter);

// Checks a loaded failure or success panel rooted at `root`.
std::vector<Finding> CheckResultPanel(engine::Engine& e, engine::GameObject* root, const std::string& where);
// Loads "UI/UILose" and "UI/UISuccess" from `content` and checks them.
std::vector<Finding> CheckResultPanels(const std::filesystem::path& content, const std::filesystem::path& dataDir);

// Loads chapter `chapter`'s scene and, in a second engine, its play-panel template from the
// resource folder `content` (data kept in `dataDir`) and runs every rule. A file that does not
// load is one finding of rule "loads".
std::vector<Finding> CheckChapter(const std::filesystem::path& content, const std::filesystem::path& dataDir, int chapter);

}  // namespace check
