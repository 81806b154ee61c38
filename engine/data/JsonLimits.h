// Reading JSON the game did not write itself (saves, checkpoints, reports, content): the nesting
// is checked while parsing, before anything walks the value recursively (copying, comparing or
// dumping a value recurses once per level, so a file nested 100,000 deep would end the game).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Deeper than any file of the game needs, far shallower than the call stack allows.
inline constexpr int kMaxJsonDepth = 256;

// Parses text into a value nested at most maxDepth levels (a scalar is level 0, the members of
// the outermost object or list level 1). Nothing, with why ("not valid JSON", "nested more
// than N levels deep"), otherwise.
std::optional<nlohmann::json> ParseJsonWithin(std::string_view text, std::string* why, int maxDepth = kMaxJsonDepth);

// How deeply a value nests (0 for a scalar), counted without recursion.
int JsonDepth(const nlohmann::json& j);

}  // namespace engine
