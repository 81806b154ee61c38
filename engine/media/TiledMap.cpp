/*
 * Turns a Tiled JSON map into child objects while the scene loads. Preload asks the engine for the
 * map and its external tilesets under the same names that Expand asks for later. Expand checks the
 * map's header, builds one table from tile number to sprite name, then gives each top-level tile
 * layer a child with a Tilemap and, by default, a TilemapCollider2D. The code after a failed check
 * relies on LoadContext::Fail not returning, and ctx.entry holds the place in the map being read.
 */
#include "engine/media/TiledMap.h"

#include <map>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/media/Tilemap.h"
#include "engine/physics/Physics.h"

namespace engine {

void TiledMap::Describe(TypeBuilder<TiledMap>& b) {
    b.Field("map", &TiledMap::map).Field("origin", &TiledMap::origin).Field("cellSize", &TiledMap::cellSize);
    b.Preloads(&TiledMap::Preload);
}

namespace {

// Tile characters handed out per layer, in order; never ' ' or '.', which mean "no tile".
constexpr std::string_view kTileChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&*+-=?@^_~<>()[]{}:;,|/";
// The top bits of a Tiled cell are its flips; the game draws tiles unflipped.
constexpr uint32_t kFlipBits = 0xF0000000u;

// Tiled keeps custom properties as an array of objects with a name and a value, hence the search;
// the first match wins. The pointer refers into `owner`, so it must not outlive that JSON.
const Json* Property(const Json& owner, std::string_view name) {
    if (!owner.contains("properties") || !owner["properties"].is_array()) return nullptr;
    for (const Json& p : owner["properties"])
        if (p.is_object() && p.value("name", std::string()) == name && p.contains("value")) return &p["value"];
    return nullptr;
}

template <class T>
T PropertyOr(const Json& owner, std::string_view name, T fallback, LoadContext& ctx) {
    const Json* v = Property(owner, name);
    if (!v) return fallback;
    try {
        return v->get<T>();
    } catch (const std::exception&) {
        // No return follows, so Fail has to leave by throwing. A missing property gives the
        // fallback, but one of the wrong type is an error.
        ctx.Fail("property \"" + std::string(name) + "\" has the wrong type");
    }
}

// Keeps the slash, so a file name can be appended directly: "maps/ChapterOne.tmj" gives "maps/",
// and a name without a slash gives "".
std::string Folder(const std::string& resource) {
    size_t slash = resource.rfind('/');
    return slash == std::string::npos ? std::string() : resource.substr(0, slash + 1);
}

// gid -> sprite name for every tile of every tileset that names one.
std::map<uint32_t, std::string> TileSprites(const Json& tmj, const std::string& mapName, LoadContext& ctx) {
    std::map<uint32_t, std::string> sprites;
    if (!tmj.contains("tilesets") || !tmj["tilesets"].is_array()) ctx.Fail("the map has no tilesets");
    for (const Json& ref : tmj["tilesets"]) {
        // A cell stores firstgid plus the tile's id within its tileset: firstgid 101 and id 4 make
        // 105. Read it from the map's own entry, before `ts` may move to an external file.
        uint32_t first = ref.value("firstgid", 0u);
        const Json* ts = &ref;
        if (ref.contains("source")) {
            std::string source = ref["source"].get<std::string>();
            const Json* ext = ctx.engine.ContentJson(Folder(mapName) + source);
            if (!ext) ctx.Fail("tileset not found: " + source);
            ts = ext;
        }
        if (!ts->contains("tiles")) continue;
        for (const Json& tile : (*ts)["tiles"]) {
            // A tile without a sprite name is only left out here; it becomes an error when a layer
            // uses it.
            if (const Json* s = Property(tile, "sprite"); s && s->is_string())
                sprites[first + tile.value("id", 0u)] = s->get<std::string>();
        }
    }
    return sprites;
}

}  // namespace

// Returns quietly on malformed input, since Expand makes its own checks and reports what it finds.
void TiledMap::Preload(const Json& component, Engine& e) {
    auto m = component.find("map");
    if (m == component.end() || !m->is_string()) return;
    const std::string& mapName = m->get_ref<const std::string&>();
    const Json* tmj = e.ContentJson(mapName);
    if (!tmj || !tmj->is_object()) return;
    auto sets = tmj->find("tilesets");
    if (sets == tmj->end() || !sets->is_array()) return;
    for (const Json& ref : *sets)
        if (ref.is_object())
            if (auto source = ref.find("source"); source != ref.end() && source->is_string())
                e.ContentJson(Folder(mapName) + source->get<std::string>());
}

void TiledMap::Expand(GameObject& self, LoadContext& ctx) {
    // Every later entry text is built from this copy, so layer names do not pile up from one layer
    // to the next.
    std::string saved = ctx.entry;
    ctx.entry = saved + " component TiledMap map \"" + map + "\"";
    if (map.empty()) ctx.Fail("\"map\" names no map file");
    const Json* tmj = ctx.engine.ContentJson(map);
    if (!tmj) ctx.Fail("map file not found");
    if (!tmj->is_object() || tmj->value("orientation", std::string()) != "orthogonal")
        ctx.Fail("only orthogonal maps can be read");
    if (tmj->value("infinite", false)) ctx.Fail("the map is infinite; give it a fixed size in Tiled");
    int tileW = tmj->value("tilewidth", 0), tileH = tmj->value("tileheight", 0);
    int width = tmj->value("width", 0), height = tmj->value("height", 0);
    // One cellSize and one pixel scale serve both axes, so width and height have to agree.
    if (tileW <= 0 || tileW != tileH) ctx.Fail("tiles must be square");
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) ctx.Fail("the map size is out of range");
    auto sprites = TileSprites(*tmj, map, ctx);
    if (!tmj->contains("layers") || !(*tmj)["layers"].is_array()) ctx.Fail("the map has no layers");

    for (const Json& layer : (*tmj)["layers"]) {
        // Groups are skipped together with the layers inside them, because only the top-level list
        // is walked.
        if (layer.value("type", std::string()) != "tilelayer") continue;
        std::string name = layer.value("name", std::string());
        ctx.entry = saved + " component TiledMap map \"" + map + "\" layer \"" + name + "\"";
        if (name.empty()) ctx.Fail("a layer needs a name");
        if (!layer.contains("data") || !layer["data"].is_array())
            ctx.Fail("save the layer as CSV (Map > Map Properties > Tile Layer Format)");
        const Json& data = layer["data"];
        int lw = layer.value("width", width), lh = layer.value("height", height);
        // This keeps the index row * lw + col inside the array: a 20 by 10 layer must hold exactly
        // 200 numbers.
        if (lw <= 0 || lh <= 0 || static_cast<long>(data.size()) != static_cast<long>(lw) * lh)
            ctx.Fail("the layer's data does not match its size");

        auto tm = std::make_unique<Tilemap>();
        std::map<uint32_t, char> chars;
        tm->rows.assign(lh, std::string(lw, '.'));
        // Tiled lists cells from the top left, row by row, the same order as Tilemap::rows, so no
        // row is turned over. Cells with number 0 keep the '.' they were filled with.
        for (int row = 0; row < lh; ++row)
            for (int col = 0; col < lw; ++col) {
                // A flipped tile shares its character with the plain one: 0x80000005 becomes 5.
                uint32_t gid = data[row * lw + col].get<uint32_t>() & ~kFlipBits;
                if (gid == 0) continue;
                auto it = chars.find(gid);
                if (it == chars.end()) {
                    auto s = sprites.find(gid);
                    if (s == sprites.end()) ctx.Fail("tile " + std::to_string(gid) + " names no \"sprite\"");
                    // Characters are handed out afresh in each layer, so the limit of 88 different
                    // tiles is per layer.
                    if (chars.size() >= kTileChars.size()) ctx.Fail("too many different tiles in one layer");
                    // The table's size is also the next free index: the first new tile gets 'A',
                    // the second 'B'. Read it before the emplace changes it.
                    char c = kTileChars[chars.size()];
                    it = chars.emplace(gid, c).first;
                    tm->tiles[std::string(1, c)] = SpriteRef{s->second};
                }
                tm->rows[row][col] = it->second;
            }
        tm->cellSize = cellSize;
        tm->origin = origin;
        tm->sortingOrder = PropertyOr<int>(layer, "sortingOrder", 0, ctx);

        GameObject* child = ctx.engine.CreateObject(name, &self);
        // Recorded at once, ahead of the checks below that can still fail.
        ctx.created.push_back(child);
        child->tag = PropertyOr<std::string>(layer, "tag", "", ctx);
        std::string physicsLayer = PropertyOr<std::string>(layer, "layer", "Ground", ctx);
        int idx = ctx.engine.LayerIndex(physicsLayer);
        if (idx < 0) ctx.Fail("unknown layer \"" + physicsLayer + "\"");
        // Set before the collider is attached, because its fixtures take their collision filter
        // from the object's layer.
        child->layer = idx;
        // Pixels to units: with cellSize 1 and 16 pixel tiles, an offset of 8 becomes 0.5. The y
        // offset is negated because Tiled counts downwards.
        float unit = cellSize / static_cast<float>(tileW);
        child->transform().SetLocalPosition(
            {layer.value("offsetx", 0.0f) * unit, -layer.value("offsety", 0.0f) * unit, 0});
        child->SetActive(PropertyOr<bool>(layer, "active", true, ctx));
        // The Tilemap goes on before the collider, which looks it up on the same object to build
        // its shapes. `tm` is empty afterwards.
        child->Attach(std::move(tm));
        if (PropertyOr<bool>(layer, "collider", true, ctx)) {
            auto col = std::make_unique<TilemapCollider2D>();
            col->friction = 0;
            col->isTrigger = PropertyOr<bool>(layer, "trigger", false, ctx);
            col->strips = PropertyOr<std::string>(layer, "strips", "top", ctx);
            // The collider itself treats an unknown word like "none", so a typing mistake has to
            // be caught here.
            if (col->strips != "top" && col->strips != "bottom" && col->strips != "none")
                ctx.Fail("\"strips\" is \"top\", \"bottom\" or \"none\"");
            col->stripFriction = PropertyOr<float>(layer, "friction", 0.4f, ctx);
            // Written as a negated range so that NaN fails too.
            if (!(col->stripFriction >= 0.f && col->stripFriction <= 100.f))
                ctx.Fail("property \"friction\": " + fields::RangeText(0.f, 100.f));
            child->Attach(std::move(col));
        }
    }
    ctx.entry = saved;
}

}  // namespace engine
