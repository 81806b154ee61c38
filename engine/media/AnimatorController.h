// AnimatorController: an animation state machine from content ("anim/NAME.json"), read once into
// plain tables so an animator's frame looks nothing up by name and allocates nothing.
//   {"default": STATE, "states": {NAME: {"frames": [SPRITE...], "fps": 8, "loop": true}},
//    "transitions": [{"from": STATE or "any", "to": STATE, "when": [CONDITION...]}]}
// A condition is {"bool": name, "is": v}, {"float": name, "above"/"below": x} or {"trigger": name}.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct AnimatorController {
    static constexpr int kAny = -1;

    // Every state name the controller mentions, listed states first; a state that is only
    // named by a transition has no frames.
    struct State {
        std::string name;
        std::vector<std::string> frames;  // sprite names
        float fps = 8;
        bool loop = true;
    };
    struct Condition {
        enum Kind { Bool, Float, Trigger, None } kind = None;
        int param = 0;  // index into the controller's names of that kind
        bool is = true;
        bool hasAbove = false, hasBelow = false;
        float above = 0, below = 0;
    };
    struct Transition {
        int from = kAny;
        int to = 0;
        std::vector<Condition> when;
    };

    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = -1;
    std::vector<std::string> bools, floats, triggers;  // parameter names the conditions read

    // Index of a state by name, -1 if the controller never mentions it.
    int StateIndex(const std::string& name) const;

    // Throws std::exception (with what is wrong) on a malformed controller.
    static std::shared_ptr<const AnimatorController> Compile(const nlohmann::json& j);
};

}  // namespace engine
