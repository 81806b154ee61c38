#include "engine/data/JsonLimits.h"

#include <utility>
#include <vector>

namespace engine {

std::optional<nlohmann::json> ParseJsonWithin(std::string_view text, std::string* why, int maxDepth) {
    bool tooDeep = false;
    // The callback sees every value as it starts: an object or list that would open one level
    // too many is skipped, and the whole text refused below (the parser itself keeps its own
    // stack, so skipping costs no recursion).
    nlohmann::json::parser_callback_t check = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (tooDeep) return false;
        if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), check, false);
    if (j.is_discarded() && !tooDeep) {
        if (why) *why = "not valid JSON";
        return std::nullopt;
    }
    if (tooDeep) {
        if (why) *why = "nested more than " + std::to_string(maxDepth) + " levels deep";
        return std::nullopt;
    }
    return j;
}

int JsonDepth(const nlohmann::json& j) {
    int deepest = 0;
    std::vector<std::pair<const nlohmann::json*, int>> todo{{&j, 0}};
    while (!todo.empty()) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        if (depth + 1 > deepest) deepest = depth + 1;
        for (const nlohmann::json& c : *v) todo.emplace_back(&c, depth + 1);
    }
    return deepest;
}

}  // namespace engine
