/*
 * Compares the authored scenes, play panels, layout lists and result panels of a four-chapter game
 * with what the game's code expects, and returns each breach as a finding. Tables hold the
 * expected paths, x windows, tags and component types. A Checker, bound to one engine and one
 * chapter row, walks the loaded object tree and collects findings in the order it meets them.
 * Built objects supply positions, tags and colliders, while the JSON node kept on an object
 * supplies its event lists and marker fields. Content has to be loaded before a check runs, and no
 * frame is run in between.
 */
#include "tools/checker/ContentCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/media/Tilemap.h"
#include "engine/physics/Physics.h"

namespace check {

using engine::GameObject;
using engine::Json;

namespace {

// A span on the x axis. It serves the trigger windows of the tables and also the ground pieces,
// gaps and death line spans that are worked out while checking.
struct Window {
    float lo, hi;
};

// A scene path the code addresses, with the active flag it must be authored with.
struct CodePath {
    const char* path;
    // Compared with the object's own flag, not with the state it inherits, so a row may ask for an
    // active child under an inactive parent.
    bool active;
    bool optional = false;  // checked only when present
};

// One chapter's row: what its code expects of its scene, panel and layouts.
struct Chapter {
    const char* scene;
    // Used twice: after "UI/" as the template to load, and alone as the path of the root object
    // that template must produce.
    const char* panel;
    // The position in this list ties a layout to its reset group, so the order matters. One name
    // may stand in several places, as in chapter three.
    const char* layouts[3];                  // read for ResetObject, ResetObjectTwo, ResetObjectThree
    std::vector<const char*> layoutReaders;  // component types whose reset reads the layout
    // An empty window list switches the window rule off for that kind of object, as for the
    // mushrooms of chapters three and four.
    std::vector<Window> flagWindows;         // RedFlag
    std::vector<Window> mushroomWindows;     // MushRoomTime
    std::vector<CodePath> paths;
    std::vector<const char*> fixtures;       // component types the scene holds exactly once
    // False only for chapter four: the death line finding then says "over" instead of "under", and
    // the monster-fall rule is skipped.
    bool gravityDown;
};

// Indexed by chapter number minus one, so the rows have to stay in chapter order.
const Chapter kChapters[4] = {
    {"SceneOne", "PlayingOne", {"Student", "LevelOne_NodeTwo", "LevelOne_NodeThree"},
     {"Snake", "SpriteOne", "Zhu", "Doghut", "Monone", "FallWall", "Knife", "Bee", "Gobanner"},
     {{53, 54}, {100, 101}}, {{53, 54}, {100, 101}},
     {{"PlayingOne/Map/ResetObject", true},
      {"PlayingOne/Map/ResetObjectTwo", true},
      {"PlayingOne/Map/ResetObjectThree", true},
      {"PlayingOne/Map/ResetObjectTwo/brickOne", false},
      {"PlayingOne/Map/ResetObjectTwo/yun", true},
      {"PlayingOne/Map/ResetObjectTwo/beeeight", false},
      {"PlayingOne/Map/ResetObjectTwo/jingji6", false},
      {"PlayingOne/Map/ResetObjectTwo/jingji7", false},
      {"PlayingOne/Map/ResetObjectTwo/gobanner", false},
      {"PlayingOne/MapManager", true}},
     {"UIManager", "GameRoot", "JsonManager"}, true},
    {"SceneTwo", "PlayingTwo", {"LevelTwo_NodeOne", "LevelTwo_NodeTwo", "LevelTwo_NodeThree"},
     {"Snake", "SpriteOne", "Zhu", "FallWall", "Knife", "Bee"},
     {{29, 30}, {75, 76}, {100, 101}}, {{40, 41}, {75, 76}, {100, 101}},
     {{"PlayingTwo/Map/ResetObject", true},
      {"PlayingTwo/Map/ResetObjectTwo", true},
      {"PlayingTwo/Map/ResetObjectThree", true},
      {"PlayingTwo/Map/ResetObject/spriteone", false},
      {"PlayingTwo/Map/ResetObjectThree/brick1", false},
      {"PlayingTwo/Map/ResetObjectThree/brickone", false},
      {"PlayingTwo/Map/ResetObjectThree/brick2", false},
      {"PlayingTwo/Map/ResetObjectThree/brick3", false},
      {"PlayingTwo/Map/ResetObjectThree/Jingji2", false},
      {"PlayingTwo/Grid/TilemapTwo", true},
      {"PlayingTwo/MapManager", true}},
     {"SceneTwoUIManager", "SceneTwoGameRoot", "SceneTwoJsonManager"}, true},
    {"SceneThree", "PlayingThree", {"LevelThree_NodeOne", "LevelThree_NodeOne", "LevelThree_NodeOne"},
     {"Doghut", "Monone", "Knife", "Bee"},
     {{7, 8}, {6, 7}, {0, 1}}, {},
     {{"PlayingThree/Map/MapOne", true},
      {"PlayingThree/Map/MapTwo", false},
      {"PlayingThree/Map/MapThree", false},
      {"PlayingThree/Map/ResetObject", true},
      {"PlayingThree/Map/ResetObjectTwo", false},
      {"PlayingThree/Map/ResetObjectThree", false},
      {"PlayingThree/Map/ResetObject/yaoshi", true},
      {"PlayingThree/Map/ResetObject/yaoshi1", true},
      {"PlayingThree/Map/ResetObjectTwo/yaoshi", true},
      {"PlayingThree/Grid/TilemapHideOne", true},
      {"PlayingThree/Grid/TilemapHideTwo", true},
      {"PlayingThree/MapManager", true}},
     {"SceneThreeUIManager", "SceneThreeGameRoot", "SceneThreeJsonManager"}, true},
    {"SceneFour", "PlayingFour", {"LevelFour_NodeOne", "LevelFour_NodeTwo", "LevelFour_NodeThree"},
     {"Zhu"},
     {{62, 63}}, {},
     {{"PlayingFour/Map/ResetObject", true},
      {"PlayingFour/Map/ResetObjectTwo", false, true},
      {"PlayingFour/Map/ResetObjectThree", false, true},
      {"PlayingFour/MapManager", true}},
     {"SceneFourUIManager", "SceneFourGameRoot", "SceneFourJsonManager"}, false},
};

// Unlike the flag and mushroom windows, the block, trap zone and grass windows are one list for
// all chapters.
const std::vector<Window> kBlockWindows = {{22, 23}, {62, 63}, {94, 95}, {-160, -159}};
const std::vector<Window> kEmptyAreaWindows = {{66, 68}, {4, 5},   {81, 82}, {82, 83}, {84, 85},
                                               {86, 87}, {87, 88}, {90, 91}, {112, 113}};
const std::vector<Window> kGrassWindows = {{88, 89}};
const char* const kMonsters[] = {"Snake", "SpriteOne", "Zhu", "Doghut", "Monone"};
const char* const kMarkerOwners[] = {"Snake", "SpriteOne", "Zhu", "Doghut", "Monone", "Bee", "HBoard"};
constexpr float kNear = 0.25f;   // a pivot this close to a window is meant for it
constexpr float kInside = 0.1f;  // and must sit at least this far inside both bounds
constexpr float kSame = 1e-3f;   // layout positions equal to the authored ones within this
// The monster-fall finding and its rule text spell this height out as "y -8", so they have to
// change together with the value.
constexpr float kMonsterFloor = -8;

// Which contacts react to a tag: the collider kind it needs, and the chapters it belongs to.
enum class Kind { Solid, Trigger, Any };
// The chapter set holds chapter numbers counted from 1, not indexes into kChapters.
struct TagRow {
    const char* tag;
    Kind kind;
    std::set<int> chapters;
};
// Tags are matched whole, so "Paodan" and "Paodantwo" need a row each. A tag without a row passes
// through Tags with no finding.
const TagRow kTags[] = {
    {"Player", Kind::Solid, {1, 2, 3, 4}},     {"wall", Kind::Solid, {1, 2, 3, 4}},
    {"MonsterOne", Kind::Solid, {1, 2, 3}},     {"MonsterTwoSnake", Kind::Solid, {1, 2, 3}},
    {"DeathLine", Kind::Any, {1, 2, 3, 4}},     {"Jingji", Kind::Solid, {1, 2, 3}},
    {"Bee", Kind::Solid, {1, 2, 3}},            {"Huoyan", Kind::Solid, {1, 2, 3}},
    {"Gobanner", Kind::Solid, {1}},             {"Knife", Kind::Any, {1, 2, 3}},
    {"EmptyArea", Kind::Trigger, {1, 2}},       {"Paodan", Kind::Trigger, {2}},
    {"Paodantwo", Kind::Trigger, {2}},          {"Konglong", Kind::Trigger, {1, 2, 3}},
    {"Doghut", Kind::Solid, {4}},               {"MushRoomTimeHq", Kind::Trigger, {1, 2, 3, 4}},
};

// Made anew for each check, so findings of one call never mix with those of another. The rules
// only read the engine's objects and append to the list, and a breach in one rule does not keep
// the others from running.
class Checker {
public:
    // The chapter counts from 1 and must be 1 to 4, because it indexes the table directly. The
    // engine is held by reference and has to outlive the checker.
    Checker(engine::Engine& e, int chapter, std::string where)
        : e_(e), n_(chapter), c_(kChapters[chapter - 1]), where_(std::move(where)) {}
    std::vector<Finding> out;

    // Only records the breach and returns, so a rule that wants to stop after a finding has to
    // return or continue by itself.
    void Fail(const std::string& path, const char* rule, const std::string& detail) {
        out.push_back({where_, path, rule, detail});
    }

    // Lists a parent before its children and appends without clearing, which lets Scene gather
    // several roots in one list. Inactive objects are not filtered out here; a rule that cares
    // tests for that itself.
    static void Walk(GameObject* o, std::vector<GameObject*>& all) {
        all.push_back(o);
        for (GameObject* k : o->children()) Walk(k, all);
    }

    // The authored JSON of component `type` on `o`, or nullptr.
    static const Json* Authored(const GameObject* o, std::string_view type) {
        // The loader keeps the JSON node each object was built from.
        const Json* node = static_cast<const Json*>(o->sourceNode);
        // An object without a JSON node, or whose node lists no components, counts as not having
        // the component authored.
        if (!node || !node->contains("components")) return nullptr;
        for (const Json& c : (*node)["components"])
            if (c.value("type", std::string()) == type) return &c;
        // The first entry of the type wins. The pointer returned above leads into the node itself,
        // so it is good only as long as the loaded JSON is.
        return nullptr;
    }
    // Asks the built object, where Authored asks the JSON. Rules that need only the presence of a
    // component use this one.
    static bool Has(const GameObject* o, std::string_view type) { return o->GetComponentByType(type) != nullptr; }
    // The %g form drops trailing zeros, so 53.5 reads "53.5" in a finding and not "53.500000".
    static std::string Num(float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }

    // --- rules on the panel ---

    void Windows(GameObject* o, const std::vector<Window>& ws, const char* what) {
        // With the window 53..54, a pivot at 53.5 passes, one at 53.05 is reported because it is
        // less than 0.1 inside, and one at 60 is taken as not meant for the window at all.
        float x = o->transform().position().x;
        for (Window w : ws) {
            if (x < w.lo - kNear || x > w.hi + kNear) continue;
            // The 1e-4 slack lets a pivot authored exactly 0.1 inside a bound pass although float
            // rounding may put it a hair short. The first window that lies near the pivot settles
            // the matter, and the later ones are not looked at.
            if (x > w.lo + kInside - 1e-4f && x < w.hi - kInside + 1e-4f) return;
            Fail(o->Path(), "window-pivot",
                 std::string(what) + " at x " + Num(x) + " is on or next to a bound of its window " + Num(w.lo) +
                     ".." + Num(w.hi) + "; put it at least " + Num(kInside) + " inside");
            return;
        }
    }

    // Goes by the table and not by the object tree, which is how an object that does not exist can
    // be reported at all.
    void Paths() {
        for (const CodePath& p : c_.paths) {
            GameObject* o = e_.FindByPath(p.path);
            if (!o) {
                if (!p.optional) Fail(p.path, "code-path", "missing: the code looks this path up");
                continue;
            }
            // The own flag is tested because a parent may be off: chapter three wants
            // "Map/ResetObjectTwo" inactive but the "yaoshi" below it active.
            if (o->activeSelf() != p.active)
                Fail(p.path, "code-path", std::string("must be authored ") + (p.active ? "active" : "inactive"));
        }
    }

    void Tags(GameObject* o) {
        if (o->tag.empty()) return;
        for (const TagRow& t : kTags) {
            if (o->tag != t.tag) continue;
            // Tested before the colliders, so a tag of another chapter is reported even on an
            // object that has no collider.
            if (!t.chapters.count(n_)) Fail(o->Path(), "tag-collider", "tag \"" + o->tag + "\" does nothing in this chapter");
            // An object can carry both kinds at once. A solid collider beside a trigger satisfies
            // a tag that needs a solid one, but breaks a tag that needs triggers only.
            bool solid = false, trigger = false, any = false;
            for (auto& c : o->components())
                if (auto* col = dynamic_cast<engine::Collider2D*>(c.get())) {
                    any = true;
                    (col->isTrigger ? trigger : solid) = true;
                }
            // Without a collider there is no kind to judge, so the tag alone is no breach.
            if (!any) return;
            Kind need = t.kind;
            // Objects tagged "Jingji" need a solid collider except the ones named "grass", which
            // react as triggers. EmptyAreaRules picks out the grass by the same pair of tag and
            // name.
            if (o->tag == "Jingji" && o->name == "grass") need = Kind::Trigger;
            if (need == Kind::Solid && !solid)
                Fail(o->Path(), "tag-collider", "tag \"" + o->tag + "\" needs a solid collider (its reaction is a collision entry)");
            if (need == Kind::Trigger && solid)
                Fail(o->Path(), "tag-collider", "tag \"" + o->tag + "\" needs trigger colliders only");
        }
    }

    // Runs once for each owner type found on the object, since every component has marker fields
    // of its own.
    void Markers(GameObject* o) {
        for (const char* type : kMarkerOwners) {
            const Json* j = Authored(o, type);
            if (!j) continue;
            GameObject* m[2] = {nullptr, nullptr};
            const char* names[2] = {"areaA", "areaB"};
            for (int i = 0; i < 2; ++i) {
                // The marker stays null when its field is absent or not a string, and also when
                // the path leads to no object, so a stale path counts as a marker not given.
                if (!j->contains(names[i]) || !(*j)[names[i]].is_string()) continue;
                m[i] = e_.FindByPath((*j)[names[i]].get<std::string>());
                // Only an exact 0 is reported. Such a marker still counts as present for the pair
                // test below.
                if (m[i] && m[i]->transform().position().x == 0)
                    Fail(o->Path(), "area-markers", std::string(names[i]) + " stands at x 0, which turns the bounds off");
            }
            // For a bee, one or both markers absent gives the bee finding, and the else keeps the
            // same breach from being reported twice. For the other owners only exactly one marker
            // is a breach: none and both are fine.
            if (std::string_view(type) == "Bee" && (!m[0] || !m[1]))
                Fail(o->Path(), "bee-markers", "a bee needs both areaA (top) and areaB (bottom)");
            else if (!m[0] != !m[1])
                Fail(o->Path(), "area-markers", "give both markers or neither");
        }
    }

    void EmptyAreaRules(GameObject* o) {
        if (o->tag == "EmptyArea") {
            Windows(o, kEmptyAreaWindows, "the trap zone");
            float x = o->transform().position().x;
            // The shared window list holds 87..88 too, so a zone at 87.5 passes the pivot test
            // above, and this test is what refuses it in chapter one. Both bounds belong to the
            // refused range.
            if (n_ == 1 && x >= 87 && x <= 88)
                Fail(o->Path(), "no-cannon-zone", "an EmptyArea at 87..88 fires the chapter-two cannonball here");
        }
        if (o->tag == "Jingji" && o->name == "grass") Windows(o, kGrassWindows, "the grass");
    }

    void MapManager(GameObject* panel) {
        std::vector<GameObject*> named;
        std::vector<GameObject*> all;
        Walk(panel, all);
        for (GameObject* o : all)
            if (o->name == "MapManager") named.push_back(o);
        // The list is in walk order, so the second entry is the one a search by name from the
        // panel's top would not reach. No container at all is not reported here, because each
        // chapter's path table asks for it.
        if (named.size() > 1)
            Fail(named[1]->Path(), "unique-name", "a second object named \"MapManager\"; blocks find the first by name");
        // Each container is tested, the surplus ones included.
        for (GameObject* m : named)
            if (!m->children().empty())
                Fail(m->Path(), "map-manager-empty", "authored children under the container are destroyed on every respawn");
    }

    // Layout records: every object whose reset, named in a group's event list, reads the layout.
    std::optional<std::vector<Json>> Layout(const std::string& name) {
        // Parsing is asked not to throw, so broken text gives a value that is no array and ends as
        // nullopt, just like an absent layout. An empty list is still a layout: it comes back as
        // an empty vector, and each name looked up in it then fails.
        auto text = e_.resources().LoadText(name);
        if (!text) return std::nullopt;
        Json j = Json::parse(*text, nullptr, false);
        if (!j.is_array()) return std::nullopt;
        return std::vector<Json>(j.begin(), j.end());
    }

    void LayoutRecords(GameObject* panel) {
        // The index of a group here is also the index of its layout in the chapter row, so the two
        // orders must agree.
        static const char* groups[3] = {"ResetObject", "ResetObjectTwo", "ResetObjectThree"};
        for (int g = 0; g < 3; ++g) {
            GameObject* group = e_.FindByPath(std::string(c_.panel) + "/Map/" + groups[g]);
            if (!group) continue;
            const Json* ro = Authored(group, "ResetObject");
            if (!ro || !ro->contains("OnResetHandler")) continue;
            // The layout is read when the first object that needs it turns up, and once per group.
            // A group whose event list names no layout reader therefore does not demand a layout.
            std::optional<std::vector<Json>> layout;
            bool read = false;
            for (const Json& call : (*ro)["OnResetHandler"]) {
                std::string type = call.value("component", std::string());
                // Calls to components that do not read the layout are passed over, since their
                // objects need no record.
                if (std::find_if(c_.layoutReaders.begin(), c_.layoutReaders.end(),
                                 [&](const char* t) { return type == t; }) == c_.layoutReaders.end())
                    continue;
                GameObject* target = e_.FindByPath(call.value("target", std::string()));
                if (!target) continue;
                if (!read) {
                    layout = Layout(c_.layouts[g]);
                    read = true;
                }
                // One finding ends the whole rule, so the groups after this one are not compared.
                // Layouts reports on each layout by itself.
                if (!layout) {
                    Fail(c_.layouts[g], "layout-record", "the layout is missing or not a list");
                    return;
                }
                const Json* rec = nullptr;
                // Takes the first record of the name, as "layout-unique" also assumes. Entries
                // that are not objects are skipped, because asking them for a value would throw.
                for (const Json& r : *layout)
                    if (r.is_object() && r.value("name", std::string()) == target->name) {
                        rec = &r;
                        break;
                    }
                if (!rec) {
                    Fail(target->Path(), "layout-record", std::string("no record named \"") + target->name + "\" in " + c_.layouts[g]);
                    continue;
                }
                engine::Vec3 p = target->transform().position();
                // A coordinate the record leaves out counts as 0, so it matches only an object
                // authored at 0 on that axis.
                float x = rec->value("x", 0.0f), y = rec->value("y", 0.0f), z = rec->value("z", 0.0f);
                // Each axis is compared by itself: a record at x 12.3 fits an object at 12.3005,
                // but one at 12.302 is reported.
                if (std::fabs(x - p.x) > kSame || std::fabs(y - p.y) > kSame || std::fabs(z - p.z) > kSame)
                    Fail(target->Path(), "layout-record",
                         std::string(c_.layouts[g]) + " puts it at (" + Num(x) + ", " + Num(y) + ", " + Num(z) +
                             ") but it is authored at (" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + ")");
            }
        }
    }

    // Gaps in the ground along x: spans between solid ground pieces of the panel.
    std::vector<Window> Gaps(const std::vector<GameObject*>& all) {
        std::vector<Window> solid;
        // Only active objects on this layer make ground; a solid collider on another layer does
        // not close a gap.
        int ground = e_.LayerIndex("Ground");
        for (GameObject* o : all) {
            if (!o->activeInHierarchy() || o->layer != ground) continue;
            auto* tm = o->GetComponent<engine::Tilemap>();
            auto* tc = o->GetComponent<engine::TilemapCollider2D>();
            if (tm && tc && !tc->isTrigger) {
                // A tilemap is measured column by column, and one tile at any height makes its
                // column solid. With the object at x 10, origin x -3 and cell size 1, column 2
                // covers 9..10.
                float x0 = o->transform().position().x + tm->origin.x;
                for (int col = 0; col < tm->Width(); ++col)
                    for (int row = 0; row < tm->Height(); ++row)
                        if (!engine::Tilemap::IsEmpty(tm->At(col, row))) {
                            solid.push_back({x0 + col * tm->cellSize, x0 + (col + 1) * tm->cellSize});
                            break;
                        }
                // The collider loop below is skipped for a tilemap handled here, because a single
                // box around it would hide its empty columns.
                continue;
            }
            for (auto& c : o->components())
                if (auto* col = dynamic_cast<engine::Collider2D*>(c.get()); col && !col->isTrigger) {
                    engine::Vec2 mn, mx;
                    if (col->Bounds(mn, mx)) solid.push_back({mn.x, mx.x});
                }
        }
        // The sweep below needs the pieces ordered by their left end.
        std::sort(solid.begin(), solid.end(), [](Window a, Window b) { return a.lo < b.lo; });
        std::vector<Window> gaps;
        // Holds how far right the ground reaches so far. For pieces 0..10, 2..4 and 12..20 it
        // stays at 10 over the second, and the third opens the gap 10..12. With no ground at all
        // there are no gaps, and the space beyond the outermost pieces is not one either.
        float reach = solid.empty() ? 0 : solid[0].hi;
        for (Window s : solid) {
            // Seams of up to 0.05 between neighbouring pieces are not counted as gaps.
            if (s.lo > reach + 0.05f) gaps.push_back({reach, s.lo});
            // The larger end is kept because a short piece can lie wholly within an earlier,
            // longer one.
            reach = std::max(reach, s.hi);
        }
        return gaps;
    }

    void DeathLines(const std::vector<GameObject*>& all) {
        std::vector<GameObject*> lines, monsters;
        for (GameObject* o : all) {
            // Lines and monsters are gathered over the whole panel first, because any of them may
            // matter to each gap.
            if (o->tag == "DeathLine") lines.push_back(o);
            for (const char* m : kMonsters)
                if (Has(o, m)) monsters.push_back(o);
        }
        for (Window gap : Gaps(all)) {
            // Covered where the union of the lines' x spans holds the whole gap.
            std::vector<Window> spans;
            // Solid and trigger colliders both count, in keeping with the "DeathLine" row of the
            // tag table, which accepts either kind.
            for (GameObject* l : lines)
                for (auto& c : l->components())
                    if (auto* col = dynamic_cast<engine::Collider2D*>(c.get())) {
                        engine::Vec2 mn, mx;
                        if (col->Bounds(mn, mx)) spans.push_back({mn.x, mx.x});
                    }
            std::sort(spans.begin(), spans.end(), [](Window a, Window b) { return a.lo < b.lo; });
            // Grows from the left end as long as the next span starts at or before it. For a gap
            // 10..14, spans 8..12 and 11.9..15 carry it to 12 and then 15, which covers the gap.
            // If the second began at 12.5 it would stay at 12, and the finding would name that
            // point.
            float covered = gap.lo;
            for (Window s : spans)
                if (s.lo <= covered + 1e-3f) covered = std::max(covered, s.hi);
            std::string span = Num(gap.lo) + ".." + Num(gap.hi);
            if (covered < gap.hi - 1e-3f)
                Fail(std::string(c_.panel), "death-line",
                     "the gap " + span + " has no \"DeathLine\" " + (c_.gravityDown ? "under" : "over") +
                         " all of it (covered up to " + Num(covered) + ")");
            // What follows concerns falling monsters only, so a panel without monsters needs just
            // the death line test above.
            if (!c_.gravityDown || monsters.empty()) continue;
            // Monsters leave the world only below y -8: nothing solid may catch them above it.
            for (GameObject* o : all) {
                // The player and the monsters themselves are not taken for obstacles.
                if (!o->activeInHierarchy() || o->tag == "Player") continue;
                bool isMonster = std::find(monsters.begin(), monsters.end(), o) != monsters.end();
                if (isMonster) continue;
                for (auto& c : o->components())
                    if (auto* col = dynamic_cast<engine::Collider2D*>(c.get()); col && !col->isTrigger) {
                        engine::Vec2 mn, mx;
                        // The overlap in x has to exceed a thousandth, so that ground pieces which
                        // merely touch the edge of the gap are not taken to lie in it.
                        if (!col->Bounds(mn, mx) || mx.x <= gap.lo + 1e-3f || mn.x >= gap.hi - 1e-3f) continue;
                        // Only a top between -8 and -1.5, both excluded, is reported: one at -3
                        // is, one at -9 lies below the height where monsters leave.
                        if (mx.y > kMonsterFloor && mx.y < -1.5f)
                            Fail(o->Path(), "monster-fall",
                                 "a solid collider with its top at y " + Num(mx.y) + " in the gap " + span +
                                     " catches monsters above y -8, so they never leave the world");
                    }
            }
        }
    }

    // The windows are world positions and the sinking map piece resets to (0, 0, 0): the panel,
    // its "Map", its "Grid", the reset groups and the sinking piece stand at the origin.
    void Origins(GameObject* panel) {
        // One list of sub-paths serves all chapters: those a panel does not have are skipped, and
        // Paths reports the ones its chapter needs.
        std::vector<GameObject*> fixed{panel};
        for (const char* sub : {"Map", "Grid", "Map/ResetObject", "Map/ResetObjectTwo", "Map/ResetObjectThree",
                                "Map/MapOne", "Map/MapTwo", "Map/MapThree", "Grid/TilemapTwo"})
            if (GameObject* o = panel->transform().Find(sub)) fixed.push_back(o);
        for (GameObject* o : fixed) {
            engine::Vec3 p = o->transform().position(), sc = o->transform().lossyScale();
            // Compared exactly, without tolerance. Positions are world positions, so a "Map" moved
            // to x 5 also brings findings for the reset groups below it.
            if (p.x != 0 || p.y != 0 || p.z != 0 || o->transform().rotation() != 0 || sc.x != 1 || sc.y != 1)
                Fail(o->Path(), "origin", "must stand at (0, 0, 0), unrotated, at unit scale");
        }
    }

    // A sinking map piece (MapGone) goes back to (0, 0, 0) on its reset: it must be authored there
    // at unit scale (turned is fine: it moves along its own down), and a reset group's list must
    // call that reset, or a respawn leaves the piece gone or moved.
    void MapPieces(const std::vector<GameObject*>& all) {
        // Filled from all three groups before any piece is judged, so it does not matter which
        // group's list makes the call.
        std::set<std::string> putBack;
        for (const char* g : {"ResetObject", "ResetObjectTwo", "ResetObjectThree"}) {
            GameObject* group = e_.FindByPath(std::string(c_.panel) + "/Map/" + g);
            const Json* ro = group ? Authored(group, "ResetObject") : nullptr;
            if (!ro || !ro->contains("OnResetHandler")) continue;
            for (const Json& call : (*ro)["OnResetHandler"])
                if (call.value("component", std::string()) == "MapGone" && call.value("method", std::string()) == "ResetStatus")
                    putBack.insert(call.value("target", std::string()));
        }
        for (GameObject* o : all) {
            if (!Has(o, "MapGone")) continue;
            engine::Vec3 p = o->transform().position(), sc = o->transform().lossyScale();
            if (p.x != 0 || p.y != 0 || p.z != 0 || sc.x != 1 || sc.y != 1)
                Fail(o->Path(), "map-piece", "must stand at (0, 0, 0) at unit scale, where its reset puts it back");
            // The target text in the event list has to equal the object's full path letter for
            // letter, since the two are compared as strings.
            if (!putBack.count(o->Path()))
                Fail(o->Path(), "map-piece", "no reset group calls its MapGone.ResetStatus, so a respawn leaves it as it is");
        }
    }

    // Paths and origins are tested first, then the rules that look at one object at a time, then
    // those that need the whole tree or the event lists. The tree is walked once here and the list
    // is shared by most rules.
    void Panel(GameObject* panel) {
        std::vector<GameObject*> all;
        Walk(panel, all);
        Paths();
        Origins(panel);
        for (GameObject* o : all) {
            if (Has(o, "RedFlag")) Windows(o, c_.flagWindows, "the flag");
            if (Has(o, "MushRoomTime")) Windows(o, c_.mushroomWindows, "the mushroom");
            if (Has(o, "BrickProps")) Windows(o, kBlockWindows, "the block");
            EmptyAreaRules(o);
            Tags(o);
            Markers(o);
        }
        MapManager(panel);
        // Chapters three and four read one layout for the whole chapter: first match by name wins.
        if (n_ >= 3) {
            // One set serves all reader types, so a "Bee" and a "Knife" of the same name clash
            // too. Names of objects that read no layout are not entered.
            std::set<std::string> names;
            for (GameObject* o : all)
                for (const char* t : c_.layoutReaders)
                    if (Has(o, t) && !names.insert(o->name).second)
                        Fail(o->Path(), "unique-name", "a second " + std::string(t) + " named \"" + o->name +
                                                           "\"; the chapter's one layout finds the first");
        }
        LayoutRecords(panel);
        MapPieces(all);
        DeathLines(all);
        TrapResets(all);
    }

    // Sprung traps put back: a falling wall, knife, sinking piece or hidden dropping block inside a
    // reset group, or set off by a trigger zone, must be named with its own reset in a group's
    // event list, or a respawn finds it fallen, dropped or sunk.
    void TrapResets(const std::vector<GameObject*>& all) {
        // Each trap type is paired with the method that puts it back. A call to another method of
        // the same component does not count as a reset.
        static const std::pair<const char*, const char*> kTraps[] = {
            {"FallWall", "ResetStatus"}, {"Knife", "ResetStatus"}, {"MapGone", "ResetStatus"}, {"Gobanner", "ResetStatus"}};
        static const char* groups[3] = {"ResetObject", "ResetObjectTwo", "ResetObjectThree"};
        // The component is part of the key because one object can carry two traps, and resetting
        // one of them does not put back the other.
        std::set<std::pair<std::string, std::string>> reset;  // (path, component) a group's list resets
        std::vector<GameObject*> groupRoots;
        for (const char* g : groups) {
            GameObject* group = e_.FindByPath(std::string(c_.panel) + "/Map/" + g);
            if (!group) continue;
            // Remembered even when the group has no event list, so that the traps inside it are
            // still examined and reported.
            groupRoots.push_back(group);
            const Json* ro = Authored(group, "ResetObject");
            if (!ro || !ro->contains("OnResetHandler")) continue;
            for (const Json& call : (*ro)["OnResetHandler"])
                for (const auto& [type, op] : kTraps)
                    if (call.value("component", std::string()) == type && call.value("method", std::string()) == op)
                        reset.insert({call.value("target", std::string()), type});
        }
        // Zones can set off traps that stand outside the reset groups, and their targets bring
        // those traps under the rule.
        std::set<std::string> sprung;  // paths a trigger zone sets off
        for (GameObject* o : all)
            if (const Json* pt = Authored(o, "PlayerTrigger"); pt && pt->contains("onPlayerEnter"))
                for (const Json& call : (*pt)["onPlayerEnter"]) sprung.insert(call.value("target", std::string()));
        for (GameObject* o : all) {
            bool inGroup = false;
            // Climbs from the parent to the root, so a trap at any depth below a group belongs to
            // it, while the group object itself does not.
            for (GameObject* p = o->parent(); p && !inGroup; p = p->parent())
                inGroup = std::find(groupRoots.begin(), groupRoots.end(), p) != groupRoots.end();
            const std::string path = o->Path();
            if (!inGroup && !sprung.count(path)) continue;
            // A knife inside a group whose list resets only a falling wall is reported here. The
            // call may stand in any of the three lists, not only in that of the knife's own group.
            for (const auto& [type, op] : kTraps)
                if (Has(o, type) && !reset.count({path, type}))
                    Fail(path, "trap-reset", std::string("no reset group's event list calls its ") + type + "." + op +
                                                 ": a respawn would find it as the player left it");
        }
    }

    // --- rules on the scene ---

    void Scene() {
        // Covers the trees of all root objects, unlike Panel, which sees just the panel's own.
        std::vector<GameObject*> all;
        for (GameObject* r : e_.roots()) Walk(r, all);
        for (const char* type : c_.fixtures) {
            int count = 0;
            // Adds 1 for each object that has the component, so none and several both fail the
            // test below.
            for (GameObject* o : all) count += Has(o, type);
            if (count != 1)
                Fail(type, "scene-fixture", "the scene needs exactly one " + std::string(type) + ", it has " + std::to_string(count));
        }
        int cameras = 0, players = 0;
        for (GameObject* o : all) {
            // Only a root object counts, so a "Main Camera" lower in the tree neither satisfies
            // the rule nor breaks it.
            if (!o->parent() && o->name == "Main Camera") {
                ++cameras;
                if (!Has(o, "FollowPlayer")) Fail(o->Path(), "scene-fixture", "the main camera needs a FollowPlayer");
            }
            // An inactive or destroyed player does not count, so a spare one may be authored
            // switched off.
            if (o->tag == "Player" && !o->destroyed() && o->activeInHierarchy()) ++players;
        }
        if (cameras != 1) Fail("Main Camera", "unique-name", "one root object named \"Main Camera\", found " + std::to_string(cameras));
        if (players != 1) Fail("Player", "unique-name", "one object tagged \"Player\" (found by tag), found " + std::to_string(players));
    }

    void Layouts() {
        // A row can name one layout for several groups, as chapter three does, and this keeps it
        // from being reported once per mention.
        std::set<std::string> seen;
        for (const char* name : c_.layouts) {
            if (!seen.insert(name).second) continue;
            auto layout = Layout(name);
            if (!layout) {
                Fail(name, "layout-unique", "the layout is missing or not a list");
                continue;
            }
            std::set<std::string> names;
            for (const Json& r : *layout) {
                // An entry that is no object or has no name goes in as an empty name, so a second
                // one of that sort is reported as a duplicate.
                std::string n = r.is_object() ? r.value("name", std::string()) : std::string();
                if (!names.insert(n).second)
                    Fail(name, "layout-unique", "two records named \"" + n + "\"; the first one wins");
            }
        }
    }

private:
    engine::Engine& e_;
    int n_;
    // Refers to a row of the constant table, which lives as long as the program.
    const Chapter& c_;
    // The label put on each finding to say which scene, panel or group of layouts was being
    // checked.
    std::string where_;
};

}  // namespace

// The rule names are plain strings repeated in the findings, and nothing ties the two together, so
// a renamed rule has to be changed in both places. The texts also repeat limits such as 0.25 and
// 0.1 that live in constants above.
const std::vector<Rule>& Rules() {
    // Built on the first call and kept, so the reference handed out stays valid for later callers.
    static const std::vector<Rule> rules = {
        {"loads", "the scene and the play-panel template load without a content error", "1-4"},
        {"code-path", "every path the code looks up is present, with its authored active state", "1-4"},
        {"window-pivot", "a flag, mushroom, block, trap zone or grass within 0.25 of one of its x windows sits at least 0.1 inside both bounds", "1-4"},
        {"tag-collider", "a tagged object with colliders has the kind its reaction needs (solid or trigger) and its tag belongs to the chapter", "1-4"},
        {"unique-name", "one object named \"MapManager\" in the panel, one root \"Main Camera\", one active object tagged \"Player\"; in chapters three and four every object a layout moves has a name of its own", "1-4"},
        {"layout-record", "every object whose reset (named in its group's event list) reads a layout has a record there equal to its authored position", "1-4"},
        {"layout-unique", "the chapter's layouts exist and hold each name once", "1-4"},
        {"area-markers", "areaA and areaB: both or neither, never at x 0", "1-4"},
        {"bee-markers", "every bee has both markers", "1-4"},
        {"map-manager-empty", "the container \"MapManager\" has no authored children", "1-4"},
        {"no-cannon-zone", "no EmptyArea at x 87..88", "1"},
        {"death-line", "a \"DeathLine\" spans every gap in the ground (under it; over it in chapter four)", "1-4"},
        {"trap-reset", "a falling wall, knife, sinking piece or hidden dropping block in a reset group or set off by a trigger zone is reset by a group's event list", "1-4"},
        {"monster-fall", "where monsters walk, nothing solid in a gap catches them above y -8", "1-3"},
        {"map-piece", "every sinking map piece (MapGone) stands at the origin at unit scale and a reset group's list calls its ResetStatus", "1-4"},
        {"origin", "the panel, its \"Map\" and \"Grid\", the reset groups, the maps and the sinking piece stand at the origin, unrotated, at unit scale", "1-4"},
        {"result-panel", "\"UI/UILose\" and \"UI/UISuccess\" load and set every button and text field the panels use", "all"},
        {"scene-fixture", "the chapter's panel manager, chapter root and layout manager once each; the main camera follows", "1-4"},
    };
    return rules;
}

// The panel must be loaded in this engine under the name in the chapter's row, because several
// rules look objects up by full path starting with that name instead of going through the pointer.
std::vector<Finding> CheckPanel(engine::Engine& e, int chapter, GameObject* panel, const std::string& where) {
    Checker c(e, chapter, where);
    c.Panel(panel);
    return c.out;
}

std::vector<Finding> CheckScene(engine::Engine& e, int chapter, const std::string& where) {
    Checker c(e, chapter, where);
    c.Scene();
    return c.out;
}

// Needs only the engine's resources, so it does not depend on which scene is loaded.
std::vector<Finding> CheckLayouts(engine::Engine& e, int chapter) {
    Checker c(e, chapter, "layouts");
    c.Layouts();
    return c.out;
}

std::vector<Finding> CheckResultPanel(engine::Engine& e, GameObject* root, const std::string& where) {
    // Pairs each panel component with the fields that must be set; the first component found on
    // the root decides which list applies.
    static const std::pair<const char*, std::vector<const char*>> kPanels[] = {
        {"UILose", {"replay", "exit", "numText"}},
        {"UISuccess", {"start", "exit", "levelText", "coinText", "dieText"}},
    };
    std::vector<Finding> out;
    for (const auto& [type, fields] : kPanels) {
        if (!root->GetComponentByType(type)) continue;
        const Json* node = static_cast<const Json*>(root->sourceNode);
        // Stays null when the root has no JSON for the component, and then each field of the list
        // is reported as not set.
        const Json* comp = nullptr;
        if (node && node->contains("components"))
            for (const Json& c : (*node)["components"])
                if (c.value("type", std::string()) == type) comp = &c;
        // Looks at the authored text only: a field counts as set when it is a string that is not
        // empty, whether or not the path in it leads anywhere.
        for (const char* f : fields)
            if (!comp || !comp->contains(f) || !(*comp)[f].is_string() || (*comp)[f].get<std::string>().empty())
                out.push_back({where, root->Path(), "result-panel", std::string(type) + "." + f + " is not set"});
        return out;
    }
    out.push_back({where, root->Path(), "result-panel", "the root carries neither UILose nor UISuccess"});
    return out;
}

// Each panel gets an engine and a data folder of its own, and the engine is gone before the next
// is built. A template that throws gives a finding, and the loop goes on to the other.
std::vector<Finding> CheckResultPanels(const std::filesystem::path& content, const std::filesystem::path& dataDir) {
    std::vector<Finding> out;
    for (const char* name : {"UILose", "UISuccess"}) {
        engine::EngineConfig cfg;
        cfg.contentDir = content;
        cfg.dataDir = dataDir / name;
        engine::Engine e(cfg);
        std::string where = std::string("UI/") + name;
        try {
            // The scene is a list with one object that names just the template, so nothing else
            // stands beside the panel.
            e.LoadSceneFromJson(Json::array({{{"template", where}}}), "ContentCheck", "scenes/ContentCheck.json");
            GameObject* root = e.FindByPath(name);
            if (!root) {
                out.push_back({where, name, "loads", std::string("the template's root is not named ") + name});
                continue;
            }
            auto f = CheckResultPanel(e, root, where);
            out.insert(out.end(), f.begin(), f.end());
        } catch (const std::exception& ex) {
            out.push_back({where, where, "loads", ex.what()});
        }
    }
    return out;
}

// Makes two passes, one over the scene and one over the panel template loaded alone. The chapter
// must be 1 to 4.
std::vector<Finding> CheckChapter(const std::filesystem::path& content, const std::filesystem::path& dataDir, int chapter) {
    const Chapter& c = kChapters[chapter - 1];
    std::vector<Finding> out;
    auto add = [&](std::vector<Finding> f) { out.insert(out.end(), f.begin(), f.end()); };
    // The data folder differs per pass, so whatever one engine stores there is not picked up by
    // the other. Building the engine happens outside the try blocks, so an exception from its
    // constructor reaches the caller.
    auto fresh = [&](const char* sub) {
        engine::EngineConfig cfg;
        cfg.contentDir = content;
        cfg.dataDir = dataDir / sub;
        return std::make_unique<engine::Engine>(cfg);
    };
    {
        // The block ends this engine's life before the panel pass builds its own.
        auto e = fresh("scene");
        try {
            // No frame follows the load, so the checks see the objects before per-frame code can
            // move or switch them.
            e->LoadSceneNow(c.scene);
            add(CheckScene(*e, chapter, c.scene));
            add(CheckLayouts(*e, chapter));
        } catch (const std::exception& ex) {
            // A scene that does not load costs the scene and layout checks, but the panel pass
            // below still runs.
            out.push_back({c.scene, c.scene, "loads", ex.what()});
        }
    }
    {
        auto e = fresh("panel");
        std::string where = std::string("UI/") + c.panel;
        try {
            e->LoadSceneFromJson(Json::array({{{"template", where}}}), "ContentCheck", "scenes/ContentCheck.json");
            // The rules look paths up from this name, so a root named otherwise is reported once
            // here instead of failing in each of them.
            GameObject* panel = e->FindByPath(c.panel);
            if (!panel) {
                out.push_back({where, c.panel, "loads", "the template's root is not named " + std::string(c.panel)});
            } else {
                add(CheckPanel(*e, chapter, panel, where));
            }
        } catch (const std::exception& ex) {
            out.push_back({where, where, "loads", ex.what()});
        }
    }
    return out;
}

}  // namespace check
