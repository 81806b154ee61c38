/*
 * Draws the whole world of a scene into one PNG: it loads the scene, steps a few frames, measures
 * the objects outside the UI, frames them with the camera and draws them. Measuring and drawing
 * are separate passes because the picture's size must be known before its surface can be made. The
 * first pass uses a throwaway one-pixel renderer, the second the real one, and both get an
 * object's box from the same function, so outlines match the measured extent. World units turn
 * into pixels at one fixed scale throughout. Bad input ends with code 2, a failure to draw or
 * write with code 1.
 */
#include "engine/backend/sdl/Overview.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/backend/sdl/Renderer.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "engine/media/SpriteText.h"
#include "engine/media/Tilemap.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

constexpr float kPixelsPerUnit = 16;  // the sprites' own resolution
constexpr float kMargin = 1;          // units around the world's extent
constexpr int kMaxSide = 16384;       // pixels

// A world-space rectangle that starts inside out, so that the first Add replaces both corners and
// an untouched box is recognised as empty.
struct Box {
    Vec2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
    bool Empty() const { return mn.x > mx.x; }
    // The two points may be opposite corners in any order, since both take part in the minimum and
    // the maximum.
    void Add(Vec2 a, Vec2 b) {
        mn = {std::min({mn.x, a.x, b.x}), std::min({mn.y, a.y, b.y})};
        mx = {std::max({mx.x, a.x, b.x}), std::max({mx.y, a.y, b.y})};
    }
    // An empty box is skipped because its huge inverted corners would otherwise stretch this one
    // to the limits.
    void Add(const Box& b) {
        if (!b.Empty()) Add(b.mn, b.mx);
    }
};

bool InCanvas(const GameObject* o) {
    // The walk starts at the object itself, so the one that carries the Canvas counts as inside it
    // too.
    for (; o; o = o->parent())
        if (o->GetComponent<Canvas>()) return true;
    return false;
}

// Where an object shows, from its tiles, colliders and sprite; for an inactive object from its
// authored sizes, since it has no physics shapes.
Box Extent(GameObject* o, Renderer& r, std::vector<Box>* cells) {
    Box box;
    Vec3 p = o->transform().position();
    Vec3 s = o->transform().lossyScale();
    if (auto* tm = o->GetComponent<Tilemap>()) {
        // The origin keeps the sign of the scale while the cell size below drops it, so a mirrored
        // map moves its origin but still grows right and up, as in the renderer's DrawTiles.
        Vec2 origin = p.xy() + Vec2{tm->origin.x * s.x, tm->origin.y * s.y};
        float cw = tm->cellSize * std::fabs(s.x), ch = tm->cellSize * std::fabs(s.y);
        for (int row = 0; row < tm->Height(); ++row)
            for (int col = 0; col < tm->Width(); ++col) {
                if (Tilemap::IsEmpty(tm->At(col, row))) continue;
                Box c;
                // Row 0 is the top row of the map, while world y grows upwards. With a height of
                // 3, row 0 gets y = 2 and row 2 gets y = 0.
                float y = static_cast<float>(tm->Height() - 1 - row);
                c.Add(origin + Vec2{col * cw, y * ch}, origin + Vec2{(col + 1) * cw, (y + 1) * ch});
                // Single cells are only gathered for a caller that wants to outline them one by
                // one; the sizing pass gives null.
                if (cells) cells->push_back(c);
                box.Add(c);
            }
    }
    for (auto& c : o->components()) {
        if (auto* col = dynamic_cast<Collider2D*>(c.get())) {
            Vec2 mn, mx;
            // Live bounds come first; when there are none, the authored size and offset below
            // stand in for them.
            if (col->Bounds(mn, mx)) {
                box.Add(mn, mx);
            } else if (auto* b = dynamic_cast<BoxCollider2D*>(col)) {
                // Half the scaled size to each side of the centre: a size of 2 at scale 1.5 gives
                // 1.5 units.
                Vec2 h{b->size.x * std::fabs(s.x) / 2, b->size.y * std::fabs(s.y) / 2};
                Vec2 c0 = p.xy() + Vec2{b->offset.x * s.x, b->offset.y * s.y};
                box.Add(c0 - h, c0 + h);
            } else if (auto* cc = dynamic_cast<CircleCollider2D*>(col)) {
                Vec2 c0 = p.xy() + cc->offset;
                box.Add(c0 - Vec2{cc->radius, cc->radius}, c0 + Vec2{cc->radius, cc->radius});
            }
        }
        if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get()); sr && sr->sprite) {
            const SpriteSheet* sheet = nullptr;
            // Called for the sheet it hands back rather than for the texture. Without a sheet the
            // sprite counts as a one-unit square with its pivot in the middle.
            r.Texture(sr->sprite, &sheet);
            float w = sheet ? sheet->WorldWidth() : 1, h = sheet ? sheet->WorldHeight() : 1;
            float px = sheet ? sheet->pivotX / sheet->pixelsPerUnit : w / 2, py = sheet ? sheet->pivotY / sheet->pixelsPerUnit : h / 2;
            // The pivot sits on the object's position. For a picture 2 units wide with its pivot
            // at 0.5, the box runs from 0.5 left of the object to 1.5 right of it.
            box.Add(p.xy() - Vec2{px * std::fabs(s.x), py * std::fabs(s.y)},
                    p.xy() + Vec2{(w - px) * std::fabs(s.x), (h - py) * std::fabs(s.y)});
        }
    }
    return box;
}

bool IsTrigger(GameObject* o) {
    for (auto& c : o->components())
        if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->isTrigger) return true;
    return false;
}

}  // namespace

int RunOverview(const RunOptions& o) {
    namespace fs = std::filesystem;
    if (!o.log.empty() && !Log::SetFile(o.log)) {
        std::cerr << "cannot write the log file " << o.log << "\n";
        return 2;
    }
    // A data folder of its own unless one is named, so a picture never touches a player's progress.
    RunOptions run = o;
    // Set only when this run makes up its own folder, so cleanup never removes a folder the caller
    // named.
    std::optional<fs::path> temp;
    if (run.dataDir.empty()) {
        std::error_code ec;
        // The counter value in the name keeps runs from sharing a folder. The error code overload
        // is used so that a failing lookup does not throw here.
        temp = fs::temp_directory_path(ec) / ("trapline-overview-" + std::to_string(SDL_GetPerformanceCounter()));
        run.dataDir = temp->string();
    }
    // Each return after this point has to call this by hand; a new early exit must do the same or
    // the folder stays behind.
    auto cleanup = [&] {
        std::error_code ec;
        if (temp) fs::remove_all(*temp, ec);
    };
    int code = 0;
    {
        // The inner block ends the engine's life before the log is reset and the folder removed at
        // the end of the function.
        Engine engine(ConfigFor(run, true));
        if (!engine.SceneExists(o.overviewScene)) {
            std::cerr << "no scene named \"" << o.overviewScene << "\"; known scenes:";
            for (auto& s : engine.KnownScenes()) std::cerr << " " << s;
            std::cerr << "\n";
            cleanup();
            return 2;
        }
        try {
            engine.LoadSceneNow(o.overviewScene);
        } catch (const std::exception& ex) {
            std::cerr << "cannot load scene " << o.overviewScene << ": " << ex.what() << "\n";
            cleanup();
            return 2;
        }
        // A negative count means the default of 2, while an explicit 0 draws the scene as loaded.
        long frames = o.frames >= 0 ? o.frames : 2;
        for (long f = 0; f < frames && !engine.QuitRequested(); ++f) engine.Frame(o.dt);

        // Extent needs a Renderer to look up sprite sheets, but the real surface cannot be made
        // before the extent is known. One pixel is enough for that.
        SDL_Surface* probe = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* probeR = probe ? SDL_CreateSoftwareRenderer(probe) : nullptr;
        if (!probeR) {
            std::cerr << "cannot draw: " << SDL_GetError() << "\n";
            if (probe) SDL_FreeSurface(probe);
            cleanup();
            return 1;
        }
        // The extent of every world object, shown or not.
        std::vector<GameObject*> all;
        engine.ForEachObject([&](GameObject* g) {
            if (!InCanvas(g)) all.push_back(g);
        });
        Box world;
        {
            // Scoped so that its textures are destroyed before the SDL renderer that made them.
            Renderer sizing(probeR);
            for (GameObject* g : all) world.Add(Extent(g, sizing, nullptr));
        }
        SDL_DestroyRenderer(probeR);
        SDL_FreeSurface(probe);
        // A scene with nothing to show still gets a picture: 10 by 10 units, 12 by 12 with the
        // margin, so 192 by 192 pixels.
        if (world.Empty()) world.Add({-5, -5}, {5, 5});
        world.Add(world.mn - Vec2{kMargin, kMargin}, world.mx + Vec2{kMargin, kMargin});
        int w = static_cast<int>(std::ceil((world.mx.x - world.mn.x) * kPixelsPerUnit));
        int h = static_cast<int>(std::ceil((world.mx.y - world.mn.y) * kPixelsPerUnit));
        // At 16 pixels a unit the limit is 1024 units on a side, margin included.
        if (w > kMaxSide || h > kMaxSide) {
            std::cerr << "the world is too large for one picture (" << w << "x" << h << " pixels)\n";
            cleanup();
            return 1;
        }

        // The camera frames the whole world; no UI and no touch controls in the picture.
        Camera* cam = Camera::Main();
        if (!cam) {
            GameObject* c = engine.CreateObject("Overview Camera");
            cam = c->AddComponent<Camera>();
        }
        // The renderer derives its scale as height / (2 * size), so this gives back exactly 16.
        // For 192 pixels the size is 6, and 192 / 12 = 16. The outlines below rely on that scale.
        cam->orthographicSize = static_cast<float>(h) / kPixelsPerUnit / 2;
        Vec2 centre = (world.mn + world.mx) * 0.5f;
        cam->transform().SetPosition({centre.x, centre.y, cam->transform().position().z});
        cam->transform().SetRotation(0);  // a map is drawn upright, whatever way the game turns its view
        engine.ForEachObject([&](GameObject* x) {
            // The renderer passes over disabled components, so the canvases are not collected and
            // the touch kit is not drawn.
            if (auto* cv = x->GetComponent<Canvas>()) cv->SetEnabled(false);
            if (auto* kit = x->GetComponent<TouchControls>()) kit->SetEnabled(false);
        });

        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!sdl) {
            std::cerr << "cannot draw: " << SDL_GetError() << "\n";
            if (surface) SDL_FreeSurface(surface);
            cleanup();
            return 1;
        }
        {
            // A second scope for the same reason as the sizing one: its textures must go before
            // `sdl` does.
            Renderer renderer(sdl);
            renderer.Draw(engine);
            auto rect = [&](const Box& b) {
                // Pixels count down from the top edge, so y is measured from the world's upper
                // side: with the top at 6, a box whose top is at 2 starts at pixel 64. The minimum
                // of one pixel keeps a flat box visible.
                SDL_FRect r{(b.mn.x - world.mn.x) * kPixelsPerUnit, (world.mx.y - b.mx.y) * kPixelsPerUnit,
                            std::max(1.f, (b.mx.x - b.mn.x) * kPixelsPerUnit), std::max(1.f, (b.mx.y - b.mn.y) * kPixelsPerUnit)};
                SDL_RenderDrawRectF(sdl, &r);
            };
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            for (GameObject* g : all) {
                if (g->destroyed()) continue;
                std::vector<Box> cells;
                Box b = Extent(g, renderer, &cells);
                if (b.Empty()) continue;
                // The order decides the colour: an inactive death line or trigger is magenta. The
                // renderer leaves inactive objects out, so this outline is their only trace in the
                // picture.
                if (!g->activeInHierarchy()) {
                    SDL_SetRenderDrawColor(sdl, 255, 0, 255, 255);
                    // An inactive tilemap is outlined cell by cell, which shows its shape; other
                    // objects have no cells and get their box.
                    if (cells.empty()) rect(b);
                    for (const Box& c : cells) rect(c);
                } else if (g->tag == "DeathLine") {
                    SDL_SetRenderDrawColor(sdl, 255, 40, 40, 255);
                    rect(b);
                } else if (IsTrigger(g)) {
                    SDL_SetRenderDrawColor(sdl, 0, 230, 255, 255);
                    rect(b);
                }
            }
            // SDL may still hold queued drawing commands; presenting carries them out, so the
            // surface is complete before it is saved.
            SDL_RenderPresent(sdl);
        }
        // A failed write only sets the code, so that the SDL objects and the folder below are
        // still released.
        if (IMG_SavePNG(surface, o.overviewFile.c_str()) != 0) {
            std::cerr << "cannot write the picture " << o.overviewFile << ": " << IMG_GetError() << "\n";
            code = 1;
        }
        // The software renderer draws into the surface, so it has to go first.
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    Log::SetFile({});
    cleanup();
    return code;
}

}  // namespace engine
