/*
 * Turns a controller's JSON into index tables that Animator can run without looking names up.
 * Compile reads the states, then the transitions, then the default, and passes each state name
 * through one helper that finds or adds its entry, so a transition may point to a state that was
 * never listed. Parameter names are numbered in the same way, one list per kind.
 */
#include "engine/media/AnimatorController.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Finds or appends, so conditions on the same parameter share one number: with "run" already at 0,
// asking for "run" gives 0 and a new "jump" gives 1.
int IndexOf(std::vector<std::string>& names, const std::string& n) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == n) return static_cast<int>(i);
    names.push_back(n);
    return static_cast<int>(names.size() - 1);
}
}  // namespace

int AnimatorController::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Compile(const nlohmann::json& j) {
    using Json = nlohmann::json;
    auto c = std::make_shared<AnimatorController>();
    // Hands out an index and not a reference, since a later push_back may move the states.
    auto state = [&](const std::string& n) {
        if (int i = c->StateIndex(n); i >= 0) return i;
        c->states.push_back({n, {}, 8, true});
        return static_cast<int>(c->states.size() - 1);
    };
    if (auto s = j.find("states"); s != j.end() && s->is_object())
        for (auto& [name, def] : s->items()) {
            // This reference stays good only because nothing in the loop body adds a state.
            State& st = c->states[static_cast<size_t>(state(name))];
            for (const Json& f : def.value("frames", Json::array())) st.frames.push_back(f.get<std::string>());
            st.fps = def.value("fps", 8.f);
            st.loop = def.value("loop", true);
        }
    if (auto t = j.find("transitions"); t != j.end() && t->is_array())
        for (const Json& tj : *t) {
            std::string from = tj.value("from", std::string("any"));
            std::string to = tj.value("to", std::string());
            if (to.empty()) continue;  // leads nowhere: never taken
            Transition tr;
            tr.from = from == "any" ? kAny : state(from);
            tr.to = state(to);
            // With no conditions the list stays empty, and Animator::Update takes the transition
            // as soon as its from state matches.
            for (const Json& cj : tj.value("when", Json::array())) {
                Condition cond;
                if (cj.contains("bool")) {
                    cond.kind = Condition::Bool;
                    cond.param = IndexOf(c->bools, cj["bool"].get<std::string>());
                    cond.is = cj.value("is", true);
                } else if (cj.contains("float")) {
                    cond.kind = Condition::Float;
                    cond.param = IndexOf(c->floats, cj["float"].get<std::string>());
                    if ((cond.hasAbove = cj.contains("above"))) cond.above = cj["above"].get<float>();
                    if ((cond.hasBelow = cj.contains("below"))) cond.below = cj["below"].get<float>();
                } else if (cj.contains("trigger")) {
                    cond.kind = Condition::Trigger;
                    cond.param = IndexOf(c->triggers, cj["trigger"].get<std::string>());
                }
                tr.when.push_back(cond);
            }
            c->transitions.push_back(std::move(tr));
        }
    if (j.contains("default")) c->defaultState = state(j["default"].get<std::string>());
    return c;
}

}  // namespace engine
