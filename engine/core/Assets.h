// Values that content files set on components: templates, sprites, clips, layer masks and
// event lists, all named by text in the files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

// A template (prefab) by resource name, e.g. "templates/DeathEffect".
struct TemplateRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

// A sprite by resource name, "sprites/player" or "sprites/player#run1" for one frame.
struct SpriteRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const SpriteRef&) const = default;
};

// Physics layers as bits; names come from content/project.json.
struct LayerMask {
    uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

// One entry of an event list: call operation `method` of component type `component` on the
// object at path `target`, with the number `argument` when the entry gives one.
struct EventCall {
    Ref<GameObject> target;
    std::string targetPath;
    std::string component;
    std::string method;
    bool hasArgument = false;
    float argument = 0;
};

struct EventList {
    std::vector<EventCall> calls;
    // Calls every entry in order. Missing targets or components are skipped.
    void Invoke() const;
};

}  // namespace engine
