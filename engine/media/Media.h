// Media models: sprites, tiles, animation, sound, particles, camera and UI. They hold what is
// to be drawn and heard; the SDL backend draws and plays them, the headless backend only keeps
// their state (a playing sound stays "playing" for its clip's length).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/media/AnimatorController.h"
#include "engine/media/SpriteText.h"

namespace engine {

class Engine;

// ---------------------------------------------------------------- sprites

// Parsed sprite sheets by resource name, loaded once.
class SpriteStore {
public:
    static SpriteStore& Get();
    const SpriteSheet* Sheet(std::string_view sheetName);
    // The frame a sprite name means: "sheet#frame", or the sheet's first frame.
    const SpriteFrame* Frame(const SpriteRef& s, const SpriteSheet** sheet = nullptr);
    void Clear() {
        sheets_.clear();
        ++generation_;
    }
    // Changes with every Clear: sheets and frames found before stay valid while it stands.
    uint64_t generation() const { return generation_; }

private:
    std::map<std::string, std::unique_ptr<SpriteSheet>, std::less<>> sheets_;
    uint64_t generation_ = 1;
};

class SpriteRenderer : public Behaviour {
public:
    static void Describe(TypeBuilder<SpriteRenderer>& b);
    SpriteRef sprite;
    int sortingOrder = 0;
    Color color;
    bool flipX = false;
    bool flipY = false;
    Vec2 size;  // world size when the sprite stretches (0: the sprite's own size)
    // World bounds of the drawn sprite; false without a sprite.
    bool Bounds(Vec2& min, Vec2& max) const;

private:
    // The sheet Bounds last found for `sprite` (nullptr: no frame by that name), kept while the
    // name and the store's generation stand.
    mutable std::string boundsName_;
    mutable const SpriteSheet* boundsSheet_ = nullptr;
    mutable uint64_t boundsGeneration_ = 0;
};

// ---------------------------------------------------------------- animation

// Animator: named bool, float and trigger parameters, driving a small state machine from
// content ("anim/NAME.json") that picks sprite frames for the SpriteRenderer on the object.
class Animator : public Behaviour {
public:
    static void Describe(TypeBuilder<Animator>& b);
    std::string controller;  // resource name of the state machine

    void SetBool(const std::string& name, bool v) { Put(bools_[name], v); }
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { Put(floats_[name], v); }
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name) { Put(triggers_[name], true); }
    void ResetTrigger(const std::string& name) { Put(triggers_[name], false); }
    bool IsTriggerSet(const std::string& name) const;
    // How many times SetTrigger was called (tests read it; a trigger may be consumed at once).
    const std::string& state() const { return state_; }
    void Play(const std::string& state);

    void Start() override;
    void Update() override;
    // Reads and compiles the controller of an animator entry ahead (Engine::Preload).
    static void Preload(const nlohmann::json& component, Engine& e);

private:
    // A parameter that takes another value may open a transition: the next update tries them.
    template <class V>
    void Put(V& slot, V v) {
        if (slot != v) {
            slot = v;
            settled_ = false;
        }
    }
    void PlayIndex(int state);
    void Apply();
    std::unordered_map<std::string, bool> bools_, triggers_;
    std::unordered_map<std::string, float> floats_;
    std::string state_;
    int stateIndex_ = -1;  // state_ in the controller, -1 if it has no such state
    float stateTime_ = 0;
    std::shared_ptr<const AnimatorController> ctl_;
    // The parameters the controller's conditions read, by its indices (map nodes never move).
    std::vector<bool*> boolSlots_, triggerSlots_;
    std::vector<float*> floatSlots_;
    Ref<SpriteRenderer> renderer_;
    // The transitions were last tried in this state with the parameters as they are now, and none
    // was taken: until a parameter or the state changes, trying them again takes none either.
    bool settled_ = false;
    int settledState_ = -1;
};

// ---------------------------------------------------------------- audio

class AudioSource;

// The backend that really plays sounds (none when headless).
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(AudioSource& s) = 0;
    virtual void Stop(AudioSource& s) = 0;
    virtual void SetVolume(AudioSource& s) = 0;
    static AudioDevice* current;
};

class AudioSource : public Behaviour {
public:
    static void Describe(TypeBuilder<AudioSource>& b);
    std::string clip;  // resource name, "sounds/jump"
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    // Clip length in seconds, read from the WAV header (0 if missing).
    float clipLength() const;
    int channel = -1;  // used by the backend

    void Awake() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0;
    mutable float length_ = -1;
};

// ---------------------------------------------------------------- particles

class ParticleSystem : public Behaviour {
public:
    static void Describe(TypeBuilder<ParticleSystem>& b);
    SpriteRef sprite;
    int count = 8;
    float lifetime = 0.5f;
    float speed = 2;
    float gravity = -2;
    float size = 0.25f;
    Color color;
    int sortingOrder = 5;
    bool playOnAwake = false;

    struct Particle {
        Vec2 pos, vel;
        float age = 0;
    };
    void Play();
    void Stop() { particles_.clear(); }
    bool isPlaying() const { return !particles_.empty(); }
    int playCount() const { return playCount_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void Update() override;

private:
    std::vector<Particle> particles_;
    int playCount_ = 0;
};

// ---------------------------------------------------------------- camera

// What a camera shows on a screen of some size. The world is drawn only inside a rectangle of
// the screen: between the side margins of a very wide screen, above the band the touch controls
// stand on and below the band of the counters. The bands and margins are plain, so nothing of
// the world is ever under a control or a counter.
struct CameraView {
    float x0 = 0, x1 = 0;            // the world's columns (pixels from the left)
    float bandBottom = 0, bandTop = 0;  // the world's rows (pixels from the bottom)
    // The world point drawn at the middle of that rectangle, screen pixels per world unit, and
    // the camera's turn (degrees about z).
    Vec2 centre;
    float ppu = 1;
    float turn = 0;
    int w = 0, h = 0;
    // A world point on the screen, in pixels from the bottom-left corner.
    Vec2 ToScreen(Vec2 world) const;
    // True when the world fills the whole screen.
    bool FullScreen() const;
};

class Camera : public Behaviour {
public:
    static void Describe(TypeBuilder<Camera>& b);
    // The view is centred on the object and turned with its rotation about z (180: upside down).
    float orthographicSize = 5;  // half the view height in world units, when nothing is framed
    Color background{0.45f, 0.75f, 0.95f, 1};
    // The rows that must show between the touch controls' band at the bottom of the screen and
    // the counters' band at the top: world units below and above the camera's centre, in its own
    // turned frame. The view zooms out until they fit there (never in beyond orthographicSize)
    // and centres them. Zero: the plain view, centred on the camera over the whole screen, with
    // neither bands nor margins.
    Vec2 frame{0, 0};
    // With a frame: world units either side of the centre that always show (a narrow screen
    // zooms out).
    float minHalfWidth = 0;
    // UI objects (paths) whose screen rectangles the framed rows keep below; the enabled touch
    // controls are always kept clear of.
    std::vector<std::string> clearOf;
    // With worldMax above worldMin on both axes: the rectangle of the world that is drawn to be
    // seen. A view that would look past it is moved back inside (centred on it where the view
    // is the larger); the camera object itself stays where it is.
    Vec2 worldMin{0, 0}, worldMax{0, 0};

    // The view on a screen of w x h pixels, as the renderer draws it.
    CameraView ViewFor(int w, int h) const;
    static Camera* Main();
};

// A layer of the sky or scenery drawn behind the world, repeated sideways.
class BackgroundLayer : public Behaviour {
public:
    static void Describe(TypeBuilder<BackgroundLayer>& b);
    SpriteRef sprite;
    int sortingOrder = -100;
    float repeatWidth = 0;  // world units between copies (0: the sprite's width)
};

// ---------------------------------------------------------------- UI

// The screen canvas: a root for UI objects, 960 x 540 reference pixels scaled so that the whole
// reference rectangle fits inside the screen (by the height on 16:9 and wider screens, by the
// width on narrower and portrait ones). Anchors stay relative to the real screen edges.
class Canvas : public Behaviour {
public:
    static void Describe(TypeBuilder<Canvas>& b);
    int sortingOrder = 0;
    static constexpr float kRefWidth = 960, kRefHeight = 540;
    // Screen pixels per reference pixel on a screen of the given size; drawing and hit-testing
    // both go through it.
    static float Scale(int screenW, int screenH);
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Placement of a UI object inside its parent's rectangle (reference pixels, origin bottom-left).
class UIRect : public Behaviour {
public:
    static void Describe(TypeBuilder<UIRect>& b);
    Vec2 anchor{0.5f, 0.5f};  // point of the parent's rectangle, 0..1
    Vec2 offset;              // from the anchor to this rectangle's centre
    Vec2 size{100, 100};
    bool stretch = false;     // fill the parent's rectangle (minus the offset as a margin)
    // Rectangle in screen pixels for a screen of the given size.
    Rect ScreenRect(int screenW, int screenH) const;
};

class Button : public Behaviour {
public:
    static void Describe(TypeBuilder<Button>& b);
    bool interactable = true;
    EventList onClick;
    // Listeners added by code; called after the content's event list.
    void AddListener(Behaviour* owner, std::function<void()> fn);
    void RemoveListeners(Behaviour* owner);
    void RemoveAllListeners() { listeners_.clear(); }
    // A click: the content's events, then the listeners. Does nothing when not interactable.
    void Click();
    bool pressed = false;

private:
    struct Listener {
        Handle owner;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
};

class Text : public Behaviour {
public:
    static void Describe(TypeBuilder<Text>& b);
    std::string text;
    float fontSize = 28;
    Color color{1, 1, 1, 1};
    std::string align = "center";  // left, center, right
    bool outline = true;
};

class Image : public Behaviour {
public:
    static void Describe(TypeBuilder<Image>& b);
    SpriteRef sprite;
    Color color;
    bool preserveAspect = false;
    // Takes the taps that land on it (the shade behind a panel), so what lies under it cannot be
    // hit through it.
    bool blocksTaps = false;
};

// Presses and clicks of UI buttons from fingers (the mouse is a finger): a press on a button
// shows it pressed, and lifting the finger over it clicks.
class UISystem {
public:
    static void Process(Engine& e);
    // The topmost active button under a screen point.
    static Button* ButtonAt(Engine& e, Vec2 screen);
};

void RegisterMediaTypes();

}  // namespace engine
