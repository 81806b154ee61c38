/*
 * Works out what the scene shows and plays, and turns finger input into button clicks. Sprite
 * names resolve through the SpriteStore cache; Animator steps its state machine and writes a frame
 * name into the SpriteRenderer beside it, whose Bounds looks that name up again. Camera::ViewFor
 * lays the world out around the touch controls and counters, using the UIRect rectangles that
 * UISystem also uses for hit-testing. The sprite store, compiled controllers, current audio device
 * and list of held presses are shared by the whole process without locks, so calls belong on one
 * thread. An Animator does nothing in Update until Start has given it a controller.
 */
#include "engine/media/Media.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/media/TiledMap.h"
#include "engine/media/Tilemap.h"
#include "engine/physics/Physics.h"

namespace engine {

// Null means no backend plays sound; AudioSource tests it before use and keeps its own playing
// state either way.
AudioDevice* AudioDevice::current = nullptr;

// ---------------------------------------------------------------- sprites

SpriteStore& SpriteStore::Get() {
    static SpriteStore s;
    return s;
}

// A failed load is cached as a null sheet, so a missing or malformed file is read and warned about
// once, then stays null until Clear. That includes a lookup made while no Engine exists.
const SpriteSheet* SpriteStore::Sheet(std::string_view sheetName) {
    auto it = sheets_.find(sheetName);
    if (it != sheets_.end()) return it->second.get();
    std::unique_ptr<SpriteSheet> sheet;
    if (Engine::Exists()) {
        auto text = Engine::Get().resources().LoadText(std::string(sheetName) + ".sprite");
        if (text) {
            std::string err;
            auto parsed = ParseSpriteText(*text, &err);
            if (parsed)
                sheet = std::make_unique<SpriteSheet>(std::move(*parsed));
            else
                Log::Warn(std::string(sheetName) + ".sprite: " + err);
        }
    }
    // The raw pointer is taken before the move empties `sheet`. It stays good while the map entry
    // lives, since the sheet itself sits on the heap.
    const SpriteSheet* raw = sheet.get();
    sheets_.emplace(std::string(sheetName), std::move(sheet));
    return raw;
}

// With an empty name this returns before touching `sheetOut`, so callers should initialise it.
// Otherwise `sheetOut` is filled even when the result is null, for example when the sheet exists
// but the named frame does not.
const SpriteFrame* SpriteStore::Frame(const SpriteRef& s, const SpriteSheet** sheetOut) {
    if (s.name.empty()) return nullptr;
    SpriteName n = SplitSpriteName(s.name);
    const SpriteSheet* sheet = Sheet(n.sheet);
    if (sheetOut) *sheetOut = sheet;
    if (!sheet || sheet->frames.empty()) return nullptr;
    if (n.frame.empty()) return &sheet->frames.front();
    return sheet->Find(n.frame);
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& b) {
    b.Field("sprite", &SpriteRenderer::sprite)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("size", &SpriteRenderer::size);
}

bool SpriteRenderer::Bounds(Vec2& mn, Vec2& mx) const {
    SpriteStore& store = SpriteStore::Get();
    // The cached generation starts at 0 and the store's at 1, so the first call always looks up.
    // Comparing generations also stops a sheet pointer from being used after Clear has freed it.
    if (boundsGeneration_ != store.generation() || boundsName_ != sprite.name) {
        const SpriteSheet* found = nullptr;
        // The sheet is kept only if the frame was found too, so a wrong frame name gives no bounds
        // even though its sheet loaded.
        boundsSheet_ = store.Frame(sprite, &found) ? found : nullptr;
        boundsName_ = sprite.name;
        boundsGeneration_ = store.generation();
    }
    const SpriteSheet* sheet = boundsSheet_;
    if (!sheet) return false;
    float w = size.x > 0 ? size.x : sheet->WorldWidth();
    float h = size.y > 0 ? size.y : sheet->WorldHeight();
    // A stretched axis pivots at its middle; otherwise the sheet's pivot becomes a fraction of its
    // width. A pivotX of 4 on a sheet 16 wide gives 0.25, so the quad runs from -0.25w to 0.75w.
    // The two axes are decided separately.
    float px = size.x > 0 ? 0.5f : sheet->pivotX / static_cast<float>(sheet->width);
    float py = size.y > 0 ? 0.5f : sheet->pivotY / static_cast<float>(sheet->height);
    Affine m = transform().WorldMatrix();
    Vec2 corners[4] = {{-px * w, -py * h}, {(1 - px) * w, -py * h}, {(1 - px) * w, (1 - py) * h}, {-px * w, (1 - py) * h}};
    // All four corners are transformed because rotation can make any of them the extreme one. The
    // result is an axis-aligned box, larger than the sprite itself when it is turned.
    for (int i = 0; i < 4; ++i) {
        Vec3 p = m.Apply(Vec3(corners[i]));
        if (i == 0) {
            mn = mx = p.xy();
        } else {
            mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
            mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
        }
    }
    return true;
}

// ---------------------------------------------------------------- tiles

void Tilemap::Describe(TypeBuilder<Tilemap>& b) {
    b.Field("rows", &Tilemap::rows)
        .Field("cellSize", &Tilemap::cellSize)
        .Field("origin", &Tilemap::origin)
        .Field("sortingOrder", &Tilemap::sortingOrder)
        .Field("tiles", &Tilemap::tiles)
        .Field("color", &Tilemap::color);
}

// Rows may differ in length, so the map is as wide as its longest one.
int Tilemap::Width() const {
    int w = 0;
    for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    return w;
}

// Anything outside the grid, including the missing end of a short row, reads as a space, so
// callers need no range check of their own.
char Tilemap::At(int col, int row) const {
    if (row < 0 || row >= Height() || col < 0 || col >= static_cast<int>(rows[row].size())) return ' ';
    return rows[row][col];
}

// Returns true only if a tile was really removed. Row 0 is the top line of the map while local y
// grows upward, so the row is flipped: with 5 rows and cellSize 1, a local y of 0.5 is row 0 from
// the bottom, which is rows[4].
bool Tilemap::ClearAt(Vec2 world) {
    Vec3 local = transform().WorldMatrix().Inverse().Apply(Vec3(world)) - Vec3(origin);
    // A zero cellSize or a singular matrix can make these infinite or NaN. The test below is
    // written with negated comparisons so that NaN is turned away as well.
    const float cx = std::floor(local.x / cellSize), cy = std::floor(local.y / cellSize);
    // A flattened map or a point far outside it holds no tile (and no cast of an out-of-range float).
    if (!(cellSize > 0) || !(std::fabs(cx) < 1e6f) || !(std::fabs(cy) < 1e6f)) return false;
    int col = static_cast<int>(cx);
    int rowFromBottom = static_cast<int>(cy);
    int row = Height() - 1 - rowFromBottom;
    // At answers with a space outside the grid, and the unchecked write below counts on this test
    // to turn that case away.
    if (IsEmpty(At(col, row))) return false;
    rows[row][col] = '.';
    // The version moves and the colliders rebuild only after the cell has changed, so both reflect
    // the new rows.
    ++version_;
    for (auto* c : gameObject()->GetComponents<TilemapCollider2D>()) c->Rebuild();
    return true;
}

// ---------------------------------------------------------------- animation

void Animator::Describe(TypeBuilder<Animator>& b) {
    b.Field("controller", &Animator::controller).Preloads(&Animator::Preload);
}

// The getters use find rather than operator[], so asking about an unknown parameter adds nothing
// and reads as false or 0.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}
bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

// Playing the current state again does not restart it. An unknown name is still remembered, but
// with index -1, so Apply leaves the sprite as it is.
void Animator::Play(const std::string& state) {
    if (state == state_) return;
    state_ = state;
    stateIndex_ = ctl_ ? ctl_->StateIndex(state) : -1;
    stateTime_ = 0;
    Apply();
}

// Counterpart of Play for Update, which already holds an index. It needs a loaded controller and
// an index within its states.
void Animator::PlayIndex(int state) {
    if (state == stateIndex_) return;
    state_ = ctl_->states[static_cast<size_t>(state)].name;
    stateIndex_ = state;
    stateTime_ = 0;
    Apply();
}

namespace {
// Controllers compiled once per host and resource name.
std::shared_ptr<const AnimatorController> CompiledController(Engine& e, const std::string& name) {
    static uint64_t host = 0;
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    // Another engine instance may have different content, so its first request empties the cache.
    // Animators still holding a controller keep it alive through their shared_ptr.
    if (host != e.InstanceId()) {
        cache.clear();
        host = e.InstanceId();
    }
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const Json* j = e.ContentJson(name);
    // A name without content is cached as null and not looked up again for this engine. If Compile
    // throws, nothing is cached and the exception reaches the caller.
    std::shared_ptr<const AnimatorController> c = j ? AnimatorController::Compile(*j) : nullptr;
    cache.emplace(name, c);
    return c;
}
}  // namespace

// Only fills the cache, so the Start that follows finds the controller already compiled. A missing
// or non-string entry is ignored.
void Animator::Preload(const Json& component, Engine& e) {
    auto c = component.find("controller");
    if (c == component.end() || !c->is_string()) return;
    const std::string& name = c->get_ref<const std::string&>();
    // A missing file is left for the start that needs it, which finds it or not as before.
    if (name.empty() || !e.ContentJson(name)) return;
    CompiledController(e, name);
}

void Animator::Start() {
    if (!controller.empty()) ctl_ = CompiledController(engine(), controller);
    if (!ctl_) return;
    boolSlots_.clear();
    floatSlots_.clear();
    triggerSlots_.clear();
    // operator[] creates parameters nobody has set yet as false or 0 and keeps values set before
    // Start. Every index a condition uses thus has a slot to point at.
    for (const std::string& n : ctl_->bools) boolSlots_.push_back(&bools_[n]);
    for (const std::string& n : ctl_->floats) floatSlots_.push_back(&floats_[n]);
    for (const std::string& n : ctl_->triggers) triggerSlots_.push_back(&triggers_[n]);
    settled_ = false;
    // The index must be resolved before Play, which returns early when state_ already names the
    // default state and would otherwise leave the index at -1. A different state played before
    // Start is replaced by the default.
    stateIndex_ = ctl_->StateIndex(state_);
    if (ctl_->defaultState >= 0) Play(ctl_->states[static_cast<size_t>(ctl_->defaultState)].name);
}

// Transitions are tried in order; the first whose conditions hold (and that leads elsewhere) is
// taken. Triggers it reads are consumed when it is taken. "from" may be "any".
void Animator::Update() {
    if (!ctl_) return;
    stateTime_ += engine().time().deltaTime;
    // The state is compared as well because Play can change it from outside without clearing
    // settled_. Frames still advance here; only the search through the transitions is skipped.
    if (settled_ && settledState_ == stateIndex_) {
        Apply();
        return;
    }
    using Cond = AnimatorController::Condition;
    bool taken = false;
    for (const AnimatorController::Transition& t : ctl_->transitions) {
        // A transition into the current state is passed over, so one from "any" cannot restart its
        // own target every frame.
        if (t.to == stateIndex_ || (t.from != AnimatorController::kAny && t.from != stateIndex_)) continue;
        bool ok = true;
        // All conditions must hold, and the loop stops at the first that fails. An empty list
        // holds at once, so such a transition is taken as soon as it is reached.
        for (const Cond& c : t.when) {
            switch (c.kind) {
                case Cond::Bool: ok = *boolSlots_[static_cast<size_t>(c.param)] == c.is; break;
                // Both limits are strict and may be combined: above 1 and below 3 accepts 2 but
                // neither 1 nor 3.
                case Cond::Float: {
                    float v = *floatSlots_[static_cast<size_t>(c.param)];
                    if (c.hasAbove) ok = ok && v > c.above;
                    if (c.hasBelow) ok = ok && v < c.below;
                    break;
                }
                case Cond::Trigger: ok = *triggerSlots_[static_cast<size_t>(c.param)]; break;
                case Cond::None: break;
            }
            if (!ok) break;
        }
        if (!ok) continue;
        // Triggers are cleared only once every condition has held. One read by a transition that
        // failed stays set for a later update.
        for (const Cond& c : t.when)
            if (c.kind == Cond::Trigger) *triggerSlots_[static_cast<size_t>(c.param)] = false;
        PlayIndex(t.to);
        taken = true;
        break;
    }
    // After a transition the new state's own transitions are tried on the next update.
    settled_ = !taken;
    settledState_ = stateIndex_;
    Apply();
}

void Animator::Apply() {
    if (!ctl_ || stateIndex_ < 0) return;
    const AnimatorController::State& s = ctl_->states[static_cast<size_t>(stateIndex_)];
    if (s.frames.empty()) return;
    size_t n = s.frames.size();
    // The clamp comes first because converting a negative float to an unsigned type is undefined.
    // At 8 fps and 0.7 s this gives frame 5; with 4 frames a looping state shows frame 1 and a
    // non-looping one holds frame 3.
    size_t i = static_cast<size_t>(std::max(0.f, stateTime_ * s.fps));
    i = s.loop ? i % n : std::min(i, n - 1);
    // The renderer is looked up once and kept as a Ref; whenever that comes back null, the search
    // is made again.
    SpriteRenderer* r = renderer_.get();
    if (!r) {
        r = GetComponent<SpriteRenderer>();
        if (!r) return;
        renderer_ = Ref<SpriteRenderer>(r);
    }
    if (r->sprite.name != s.frames[i]) r->sprite.name = s.frames[i];
}

// ---------------------------------------------------------------- audio

void AudioSource::Describe(TypeBuilder<AudioSource>& b) {
    b.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (playing_) Stop();
}

// Calling this while already playing restarts the clock. Unscaled time is used so that slowing or
// pausing the game's time does not change how long the sound counts as playing.
void AudioSource::Play() {
    playing_ = true;
    startedAt_ = engine().time().unscaledTime;
    if (AudioDevice::current) AudioDevice::current->Play(*this);
}

void AudioSource::Stop() {
    playing_ = false;
    if (AudioDevice::current) AudioDevice::current->Stop(*this);
}

// playing_ is not cleared when a clip runs out; the end is worked out here from the clock. A
// missing clip has length 0 and so counts as finished at once, unless it loops.
bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    return engine().time().unscaledTime - startedAt_ < clipLength();
}

float AudioSource::clipLength() const {
    if (length_ >= 0) return length_;
    // A negative length means not read yet. Storing 0 first makes every early return below
    // remember the failure, so the file is not read again on each isPlaying call.
    length_ = 0;
    auto path = engine().resources().Resolve(clip + ".wav");
    if (!path) return length_;
    auto data = ReadWholeFile(*path);
    if (!data || data->size() < 44 || data->compare(0, 4, "RIFF") != 0 || data->compare(8, 4, "WAVE") != 0)
        return length_;
    // Walk the chunks for "fmt " and "data".
    uint32_t byteRate = 0, dataSize = 0;
    size_t pos = 12;
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, data->data() + at, 4);
        return v;
    };
    while (pos + 8 <= data->size()) {
        uint32_t size = u32(pos + 4);
        if (data->compare(pos, 4, "fmt ") == 0 && pos + 16 <= data->size()) byteRate = u32(pos + 16);
        if (data->compare(pos, 4, "data") == 0) {
            dataSize = size;
            break;
        }
        pos += 8 + size + (size & 1);
    }
    // Bytes of sound divided by bytes per second: 88200 / 44100 is 2 seconds. Without a usable
    // byte rate the length stays 0.
    if (byteRate > 0) length_ = static_cast<float>(dataSize) / static_cast<float>(byteRate);
    return length_;
}

// ---------------------------------------------------------------- particles

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& b) {
    b.Field("sprite", &ParticleSystem::sprite)
        .Field("count", &ParticleSystem::count)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("speed", &ParticleSystem::speed)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("size", &ParticleSystem::size)
        .Field("color", &ParticleSystem::color)
        .Field("sortingOrder", &ParticleSystem::sortingOrder)
        .Field("playOnAwake", &ParticleSystem::playOnAwake);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

// Adds a burst to whatever is still flying, so overlapping calls pile up. The play count rises
// even if `count` is 0.
void ParticleSystem::Play() {
    ++playCount_;
    Vec2 origin = transform().position().xy();
    // The half step keeps the fan symmetric and off the horizontal: 8 particles start at 11.25
    // degrees and end at 168.75, each 22.5 apart.
    for (int i = 0; i < count; ++i) {
        // An even fan upward; deterministic so replays draw the same.
        float a = 3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(std::max(1, count));
        particles_.push_back({origin, Vec2{std::cos(a), std::sin(a)} * speed, 0});
    }
}

void ParticleSystem::Update() {
    float dt = engine().time().deltaTime;
    for (auto& p : particles_) {
        p.age += dt;
        // Gravity is added as it stands, so a negative value pulls down. Velocity changes before
        // position, so a step already moves with the new speed.
        p.vel.y += gravity * dt;
        p.pos = p.pos + p.vel * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [&](auto& p) { return p.age >= lifetime; }),
                     particles_.end());
}

// ---------------------------------------------------------------- camera

void Camera::Describe(TypeBuilder<Camera>& b) {
    b.Field("orthographicSize", &Camera::orthographicSize)
        .Field("background", &Camera::background)
        .Field("frame", &Camera::frame)
        .Field("minHalfWidth", &Camera::minHalfWidth)
        .Field("clearOf", &Camera::clearOf)
        .Field("worldMin", &Camera::worldMin)
        .Field("worldMax", &Camera::worldMax);
}

Vec2 CameraView::ToScreen(Vec2 world) const {
    const float rad = turn * 3.14159265f / 180.f;
    const float c = std::cos(rad), s = std::sin(rad);
    // Into the camera's own frame (turned back), then pixels around the middle of the world's
    // rectangle.
    const Vec2 d = world - centre;
    // This is a rotation by minus the camera's turn. With a turn of 90 degrees, a point one unit
    // above the centre gives (1, 0) and appears to the right of the middle.
    const Vec2 local{d.x * c + d.y * s, -d.x * s + d.y * c};
    return {(x0 + x1) / 2 + local.x * ppu, (bandBottom + bandTop) / 2 + local.y * ppu};
}

bool CameraView::FullScreen() const {
    return x0 <= 0 && x1 >= static_cast<float>(w) && bandBottom <= 0 && bandTop >= static_cast<float>(h);
}

namespace {
// Bands are never taller than this share of the screen's height: a control dragged high up
// covers some of the world rather than squeezing it away.
constexpr float kMostBottomBand = 0.55f, kMostTopBand = 0.3f;
// Pixels kept between a band's content and the world, per pixel of screen height.
constexpr float kBandGap = 0.01f;
}  // namespace

// The order matters: the columns decide which controls and counters count, those set the bands,
// the bands limit the scale, and the scale gives the extents used to keep the centre inside the
// world.
CameraView Camera::ViewFor(int w, int h) const {
    CameraView v;
    // A size of zero is raised to one pixel so the scale never starts at zero.
    v.w = std::max(w, 1);
    v.h = std::max(h, 1);
    const float W = static_cast<float>(v.w), H = static_cast<float>(v.h);
    v.x0 = 0;
    v.x1 = W;
    v.bandBottom = 0;
    v.bandTop = H;
    v.turn = transform().rotation();
    v.centre = transform().position().xy();

    const float half = orthographicSize > 0 ? orthographicSize : 5.f;
    // Pixels per world unit: a height of 540 with a half height of 5 gives 54.
    v.ppu = H / (2 * half);
    const float span = frame.x + frame.y;
    // Without a frame, clearOf, minHalfWidth and the world limits have no effect either.
    if (span <= 0) return v;  // the plain view over the whole screen

    // The controls: the world's columns, and the band their discs make across those columns.
    Engine& e = engine();
    // Both are thicknesses in pixels, `bottom` measured up from the lower edge and `top` down from
    // the upper one; 0 means no band.
    float bottom = 0, top = 0;
    for (TouchControls* kit : e.FindObjectsOfType<TouchControls>()) {
        if (!kit->enabled()) continue;
        const Input& in = e.input();
        // The live layout is used only when it was made for this very screen size; for another
        // size the controls are laid out afresh.
        const TouchControls::Layout l = in.screenWidth() == v.w && in.screenHeight() == v.h
                                            ? kit->Current()
                                            : kit->LayoutFor(v.w, v.h, in.safeInsets());
        // The margins must be set before the discs are tested, since a control standing wholly in
        // a side margin needs no band.
        if (l.sideMargins()) {
            v.x0 = l.worldX0;
            v.x1 = l.worldX1;
        }
        auto cover = [&](Vec2 c, float r) {
            if (c.x + r > v.x0 && c.x - r < v.x1) bottom = std::max(bottom, c.y + r);
        };
        cover(l.stick, l.stickRadius);
        for (const Vec2& b : l.buttons) cover(b, l.buttonRadius);
        // Only the first enabled set of controls counts.
        break;
    }
    // The counters: the band down to the lowest of them over the world's columns.
    for (const std::string& path : clearOf) {
        GameObject* o = e.FindByPath(path);
        if (!o || !o->activeInHierarchy()) continue;
        auto* rt = o->GetComponent<UIRect>();
        if (!rt) continue;
        const Rect r = rt->ScreenRect(v.w, v.h);
        // The rectangle's y is its lower edge, so H - r.y is how far it hangs from the top. On a
        // 540 high screen a counter at y 480 gives 60; the gap makes it 65.4 and bandTop rounds to
        // 475.
        if (r.x + r.w > v.x0 && r.x < v.x1) top = std::max(top, H - r.y);
    }
    if (bottom > 0) bottom = std::min(bottom + kBandGap * H, kMostBottomBand * H);
    if (top > 0) top = std::min(top + kBandGap * H, kMostTopBand * H);
    v.bandBottom = std::round(bottom);
    v.bandTop = std::round(H - top);
    v.x0 = std::round(v.x0);
    v.x1 = std::round(v.x1);

    // The scale: the plain view's, zoomed out until the framed rows and the least width fit.
    const float rows = v.bandTop - v.bandBottom, columns = v.x1 - v.x0;
    // Taking the smaller value means the view only ever zooms out. With 375 pixels between the
    // bands and 7.5 units framed, 50 replaces a plain 54.
    v.ppu = std::min(v.ppu, rows / span);
    if (minHalfWidth > 0) v.ppu = std::min(v.ppu, columns / (2 * minHalfWidth));
    // Keeps the scale above zero, as the half extents below divide by it.
    v.ppu = std::max(v.ppu, 0.01f);
    // The framed rows' middle at the middle of the world's rectangle.
    const float d = (frame.y - frame.x) / 2;
    const float rad = v.turn * 3.14159265f / 180.f;
    // The shift follows the camera's own up axis, (-sin, cos). A frame of 3 below and 4.5 above
    // moves the centre 0.75 up, or 0.75 down in the world when the camera is turned by 180
    // degrees.
    v.centre = v.centre + Vec2{-std::sin(rad) * d, std::cos(rad) * d};
    if (worldMax.x > worldMin.x && worldMax.y > worldMin.y) {
        // The shown rectangle's half extents along the world's axes, turned as the camera is.
        const float hw = columns / 2 / v.ppu, hh = rows / 2 / v.ppu;
        const float c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        // Half extents of the box around the turned view. At 90 degrees width and height swap, and
        // at angles between, the box is larger than the view, so its corners stay inside as well.
        const Vec2 half{hw * c + hh * s, hw * s + hh * c};
        auto inside = [](float at, float h, float lo, float hi) {
            // Handles a world smaller than the view, where clamp would get a low bound above its
            // high one, which is undefined. For a world from 0 to 20, a half extent of 8 moves 3
            // to 8, while 12 gives the middle, 10.
            if (hi - lo <= 2 * h) return (lo + hi) / 2;
            return std::clamp(at, lo + h, hi - h);
        };
        v.centre = {inside(v.centre.x, half.x, worldMin.x, worldMax.x), inside(v.centre.y, half.y, worldMin.y, worldMax.y)};
    }
    return v;
}

// An object named "Main Camera" wins if it carries a Camera; otherwise whichever one the engine
// finds is used. The result may be null.
Camera* Camera::Main() {
    if (!Engine::Exists()) return nullptr;
    Engine& e = Engine::Get();
    if (GameObject* o = e.FindByName("Main Camera"))
        if (auto* c = o->GetComponent<Camera>()) return c;
    return e.FindObjectOfType<Camera>();
}

void BackgroundLayer::Describe(TypeBuilder<BackgroundLayer>& b) {
    b.Field("sprite", &BackgroundLayer::sprite)
        .Field("sortingOrder", &BackgroundLayer::sortingOrder)
        .Field("repeatWidth", &BackgroundLayer::repeatWidth);
}

// ---------------------------------------------------------------- UI

void Canvas::Describe(TypeBuilder<Canvas>& b) { b.Field("sortingOrder", &Canvas::sortingOrder); }

// The smaller ratio makes the whole reference rectangle fit: 1920 x 1080 gives 2, while 1080 x
// 1920 gives 1.125 from the width.
float Canvas::Scale(int screenW, int screenH) {
    return std::min(static_cast<float>(screenW) / kRefWidth, static_cast<float>(screenH) / kRefHeight);
}

void UIRect::Describe(TypeBuilder<UIRect>& b) {
    b.Field("anchor", &UIRect::anchor)
        .Field("offset", &UIRect::offset)
        .Field("size", &UIRect::size)
        .Field("stretch", &UIRect::stretch);
}

// Recurses up to the outermost UIRect and works back down, so the result follows any change to an
// ancestor. Nothing is cached.
Rect UIRect::ScreenRect(int screenW, int screenH) const {
    float scale = Canvas::Scale(screenW, screenH);
    Rect parent{0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};
    bool root = true;
    if (GameObject* p = gameObject()->parent())
        if (auto* pr = p->GetComponentInParent<UIRect>()) {
            parent = pr->ScreenRect(screenW, screenH);
            root = false;
        }
    // What sits on the canvas itself keeps out of the screen's notches and rounded corners; a
    // stretched backdrop still covers the whole screen.
    if (root && !stretch) {
        const Insets in = engine().input().safeInsets();
        parent = {in.left, in.bottom, parent.w - in.left - in.right, parent.h - in.bottom - in.top};
    }
    Vec3 s = transform().lossyScale();
    if (stretch) {
        // The offset serves as a margin on both sides: 10 reference pixels at scale 2 take 20
        // pixels from the left and from the right, making the width 40 less.
        float m = offset.x * scale, n = offset.y * scale;
        return {parent.x + m, parent.y + n, parent.w - 2 * m, parent.h - 2 * n};
    }
    // The object's own scale changes its size but not its offset. The absolute value keeps a
    // mirrored object from getting a negative width, which Contains could never match.
    float w = size.x * scale * std::fabs(s.x), h = size.y * scale * std::fabs(s.y);
    float cx = parent.x + anchor.x * parent.w + offset.x * scale;
    float cy = parent.y + anchor.y * parent.h + offset.y * scale;
    return {cx - w / 2, cy - h / 2, w, h};
}

void Button::Describe(TypeBuilder<Button>& b) {
    b.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
}

// A null owner is stored as an empty handle, which Click treats as a listener that belongs to
// nobody and always runs.
void Button::AddListener(Behaviour* owner, std::function<void()> fn) {
    listeners_.push_back({owner ? owner->handle() : Handle{}, std::move(fn)});
}

void Button::RemoveListeners(Behaviour* owner) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](auto& l) { return l.owner == owner->handle(); }),
                     listeners_.end());
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
    // A listener may add or remove listeners while it runs, so the loop walks a copy. Such changes
    // take effect from the next click.
    auto copy = listeners_;
    for (auto& l : copy) {
        // An index of 0 marks a listener without an owner. One whose owner no longer exists is
        // skipped, since its function may refer to that object.
        if (l.owner.index != 0 && !HandleTable::Get().Find(l.owner)) continue;
        auto* owner = static_cast<Behaviour*>(HandleTable::Get().Find(l.owner));
        engine().RunHook(owner ? owner : this, "onClick", l.fn);
    }
}

void Text::Describe(TypeBuilder<Text>& b) {
    b.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("align", &Text::align)
        .Field("outline", &Text::outline);
}

void Image::Describe(TypeBuilder<Image>& b) {
    b.Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("blocksTaps", &Image::blocksTaps);
}

Button* UISystem::ButtonAt(Engine& e, Vec2 screen) {
    Button* hit = nullptr;
    bool found = false;
    int hitOrder = 0;
    int w = e.input().screenWidth(), h = e.input().screenHeight();
    // Draw order: canvases by their sorting order, and scene order within one sorting order, so
    // the last one drawn under the point is on top. A tap-blocking picture (the shade behind a
    // panel) on top takes the tap itself, so nothing drawn under it can be hit.
    e.ForEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        auto* r = o->GetComponent<UIRect>();
        if (!r) return;
        Button* b = o->GetComponent<Button>();
        Image* img = o->GetComponent<Image>();
        const bool button = b && b->isActiveAndEnabled() && b->interactable;
        // A button that cannot be pressed may still block through its image, so a disabled button
        // with a blocking picture swallows the tap.
        const bool blocks = !button && img && img->blocksTaps && img->isActiveAndEnabled();
        if ((!button && !blocks) || !r->ScreenRect(w, h).Contains(screen)) return;
        int order = 0;  // the outermost canvas holding the object draws it
        // The walk does not stop at the first canvas; later hits overwrite earlier ones, leaving
        // the outermost enabled one's order, or 0 if there is none.
        for (GameObject* a = o; a; a = a->parent())
            if (auto* cv = a->GetComponent<Canvas>(); cv && cv->enabled()) order = cv->sortingOrder;
        // Equality counts as on top because objects arrive in scene order. With orders 0, 5 and 5
        // the third one wins.
        if (!found || order >= hitOrder) {
            hit = button ? b : nullptr;
            hitOrder = order;
            found = true;
        }
    });
    return hit;
}

namespace {
// Ties a finger to the button it went down on. The Ref lets later steps notice that the button was
// destroyed in the meantime.
struct PressState {
    long finger;
    Ref<Button> button;
};
std::vector<PressState> g_presses;
}  // namespace

void UISystem::Process(Engine& e) {
    Input& in = e.input();
    // Presses are handled before releases, so a finger that goes down and up within one frame
    // still clicks.
    for (const Finger& f : in.fingersDown())
        if (Button* b = ButtonAt(e, f.pos)) {
            b->pressed = true;
            g_presses.push_back({f.id, Ref<Button>(b)});
        }
    for (const Finger& f : in.fingersUp()) {
        for (auto it = g_presses.begin(); it != g_presses.end();) {
            if (it->finger != f.id) {
                ++it;
                continue;
            }
            // Copied out because erasing destroys the entry, and erased before Click runs code
            // that may do anything.
            Ref<Button> b = it->button;
            it = g_presses.erase(it);
            if (!b) continue;
            b->pressed = false;
            // The hit test runs again at the point of release, so sliding off the button, or
            // something blocking that now covers it, cancels the click.
            if (ButtonAt(e, f.pos) == b.get()) b->Click();
        }
    }
    // Drops presses whose button was destroyed while the finger is still down, rather than keeping
    // them until it lifts.
    g_presses.erase(std::remove_if(g_presses.begin(), g_presses.end(), [](auto& p) { return !p.button; }),
                    g_presses.end());
}

void RegisterMediaTypes() {
    auto& r = TypeRegistry::Get();
    r.Add<Animator>("Animator");
    r.Add<AudioSource>("AudioSource");
    r.Add<BackgroundLayer>("BackgroundLayer");
    r.Add<Button>("Button");
    r.Add<Camera>("Camera");
    r.Add<Canvas>("Canvas");
    r.Add<Image>("Image");
    r.Add<ParticleSystem>("ParticleSystem");
    r.Add<SpriteRenderer>("SpriteRenderer");
    r.Add<Text>("Text");
    r.Add<TiledMap>("TiledMap");
    r.Add<Tilemap>("Tilemap");
    r.Add<UIRect>("UIRect");
}

}  // namespace engine
