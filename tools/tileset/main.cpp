// Tileset export: draws the ground tiles from their text sprites into one PNG and writes the
// Tiled tileset that describes it, so chapter maps open in the Tiled editor with their pictures.
//
//   trapline_tileset CONTENT_DIR OUT_DIR     writes OUT_DIR/terrain.png and OUT_DIR/terrain.tsj
//
// Each tile carries a "sprite" property naming the frame it shows; that, not the picture, is
// what the game reads. A tile's id is its place in kTiles, which maps store: only ever append.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/media/SpriteText.h"

namespace {

// Each entry joins a sheet path and a frame name with '#'. The sheet part is resolved under
// CONTENT_DIR with ".sprite" added, and the frame part is looked up inside that sheet. The index
// also sets the tile's cell in the picture, filled left to right, then down.
constexpr const char* kTiles[] = {
    "sprites/ground#grass", "sprites/ground#grass_left", "sprites/ground#grass_right",
    "sprites/ground#dirt",  "sprites/blocks#brick",      "sprites/blocks#stone",
    "sprites/blocks#used",  "sprites/blocks#bonus1",     "sprites/thorns#thorns",
};
// Changing this moves tiles to other cells of the picture but leaves their ids alone, since an id
// is the index in kTiles.
constexpr int kColumns = 8;
constexpr int kTile = 16;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: trapline_tileset CONTENT_DIR OUT_DIR\n";
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path content = argv[1], out = argv[2];
    std::map<std::string, engine::SpriteSheet> sheets;
    const int count = static_cast<int>(std::size(kTiles));
    // Rounds up so a part-filled last row still gets its space: 9 tiles give (9 + 7) / 8 = 2 rows,
    // so a 128x32 image.
    const int rows = (count + kColumns - 1) / kColumns;
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the per-byte
    // writes below rely on.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kColumns * kTile, rows * kTile, 32, SDL_PIXELFORMAT_RGBA32);
    if (!image) {
        std::cerr << "trapline_tileset: " << SDL_GetError() << "\n";
        return 1;
    }
    // Cells past the last tile are never drawn, so this is what leaves them transparent.
    SDL_FillRect(image, nullptr, 0);
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        std::string ref = kTiles[i];
        auto hash = ref.find('#');
        std::string sheetName = ref.substr(0, hash), frameName = ref.substr(hash + 1);
        // Several tiles share a sheet, so each is read and parsed once, then kept by name.
        if (!sheets.count(sheetName)) {
            std::ifstream in(content / (sheetName + ".sprite"));
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            auto sheet = engine::ParseSpriteText(text.str(), &error);
            if (!sheet) {
                std::cerr << "trapline_tileset: " << sheetName << ".sprite: " << (error.empty() ? "unreadable" : error) << "\n";
                return 1;
            }
            sheets.emplace(sheetName, std::move(*sheet));
        }
        const engine::SpriteSheet& sheet = sheets.at(sheetName);
        const engine::SpriteFrame* f = sheet.Find(frameName);
        // The exact size matters: the copy below reads kTile x kTile pixels from the frame and
        // fills one whole cell.
        if (!f || f->width != kTile || f->height != kTile) {
            std::cerr << "trapline_tileset: " << ref << " is not a " << kTile << "x" << kTile << " frame\n";
            return 1;
        }
        // Tile 8 lands at column 0, row 1, so its corner is (0, 16).
        int ox = (i % kColumns) * kTile, oy = (i / kColumns) * kTile;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                uint32_t c = f->At(x, y);
                // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond
                // width * 4.
                auto* px = static_cast<uint8_t*>(image->pixels) + (oy + y) * image->pitch + (ox + x) * 4;
                // Red is in the top byte and alpha in the lowest: 0x11223344 is stored as 11, 22,
                // 33, 44.
                px[0] = static_cast<uint8_t>(c >> 24);
                px[1] = static_cast<uint8_t>(c >> 16);
                px[2] = static_cast<uint8_t>(c >> 8);
                px[3] = static_cast<uint8_t>(c);
            }
        // The extra braces make "properties" a list holding one object.
        tiles.push_back({{"id", i},
                         {"properties", {{{"name", "sprite"}, {"type", "string"}, {"value", ref}}}}});
    }
    // Output starts only after every tile has passed its checks, so a bad sprite leaves OUT_DIR
    // untouched.
    fs::create_directories(out);
    if (IMG_SavePNG(image, (out / "terrain.png").string().c_str()) != 0) {
        std::cerr << "trapline_tileset: " << IMG_GetError() << "\n";
        return 1;
    }
    SDL_FreeSurface(image);
    // The ordered type keeps the keys as listed here. Zero margin and spacing match the tightly
    // packed cells drawn above.
    nlohmann::ordered_json ts = {
        {"columns", kColumns},        {"image", "terrain.png"}, {"imageheight", rows * kTile},
        {"imagewidth", kColumns * kTile}, {"margin", 0},        {"name", "terrain"},
        {"spacing", 0},               {"tilecount", count},     {"tiledversion", "1.8.2"},
        {"tileheight", kTile},        {"tilewidth", kTile},     {"tiles", tiles},
        {"type", "tileset"},          {"version", "1.8"}};
    std::ofstream(out / "terrain.tsj") << ts.dump(1) << "\n";
    return 0;
}
