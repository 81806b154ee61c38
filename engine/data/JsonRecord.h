// JsonRecord: records with members in declaration order, written as compact JSON text with
// floats in their shortest round-trip form, and read back by member name.
//
// A record type lists its members once:
//   struct Bean { std::optional<std::string> type; float x = 0; ...
//     static constexpr auto Members() { return std::make_tuple(
//         Member("type", &Bean::type), Member("x", &Bean::x), ...); } };
// Supported member types: std::optional<std::string> (null when empty), std::string, float,
// double, int, bool.
#pragma once
#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Shortest decimal text that reads back (through the JSON reader) as the same float, with ".0" on whole numbers:
// -7.17 -> "-7.17", 56 -> "56.0", 7.6 -> "7.6", 0 -> "0.0". No exponent for ordinary magnitudes.
std::string FloatText(float v);
// The JSON string literal of s (quotes and escapes).
std::string JsonString(std::string_view s);

template <class R, class T>
struct MemberDef {
    const char* name;
    T R::*ptr;
};
template <class R, class T>
constexpr MemberDef<R, T> Member(const char* name, T R::*ptr) {
    return {name, ptr};
}

namespace detail {
inline void WriteValue(std::string& out, const std::optional<std::string>& v) {
    out += v ? JsonString(*v) : "null";
}
inline void WriteValue(std::string& out, const std::string& v) { out += JsonString(v); }
inline void WriteValue(std::string& out, float v) { out += FloatText(v); }
inline void WriteValue(std::string& out, double v) { out += FloatText(static_cast<float>(v)); }
inline void WriteValue(std::string& out, int v) { out += std::to_string(v); }
inline void WriteValue(std::string& out, bool v) { out += v ? "true" : "false"; }

inline void ReadValue(const nlohmann::json& j, std::optional<std::string>& v) {
    if (j.is_string()) v = j.get<std::string>(); else v.reset();
}
inline void ReadValue(const nlohmann::json& j, std::string& v) {
    if (j.is_string()) v = j.get<std::string>();
}
inline void ReadValue(const nlohmann::json& j, float& v) {
    if (!j.is_number()) return;
    double d = j.get<double>();
    if (d >= -FLT_MAX && d <= FLT_MAX) v = static_cast<float>(d);
}
inline void ReadValue(const nlohmann::json& j, double& v) {
    if (j.is_number()) v = j.get<double>();
}
inline void ReadValue(const nlohmann::json& j, int& v) {
    if (j.is_number_integer()) {
        auto w = j.get<long long>();
        if (w >= INT32_MIN && w <= INT32_MAX) v = static_cast<int>(w);
    }
}
inline void ReadValue(const nlohmann::json& j, bool& v) {
    if (j.is_boolean()) v = j.get<bool>();
}
}  // namespace detail

// Compact JSON text of a record, members in declaration order.
template <class R>
std::string ToJson(const R& r) {
    std::string out = "{";
    bool first = true;
    std::apply(
        [&](auto... m) {
            ((out += (first ? "" : ","), first = false, out += JsonString(m.name), out += ':',
              detail::WriteValue(out, r.*(m.ptr))),
             ...);
        },
        R::Members());
    out += '}';
    return out;
}

// Reads a record from a parsed JSON value, matching members by name; order, extra and missing
// members do not matter. Returns nothing when the value is not a JSON object.
template <class R>
std::optional<R> FromJsonValue(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    R r{};
    std::apply(
        [&](auto... m) {
            (([&] {
                 auto it = j.find(m.name);
                 if (it != j.end()) detail::ReadValue(*it, r.*(m.ptr));
             }()),
             ...);
        },
        R::Members());
    return r;
}

// Reads a record from JSON text (see FromJsonValue). Returns nothing when the text is not a JSON
// object.
template <class R>
std::optional<R> FromJson(std::string_view text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return FromJsonValue<R>(j);
}

// Reads a list of records from JSON text: a JSON array whose every element is an object.
// Returns nothing when the text is anything else (not JSON, not an array, a non-object element).
template <class R>
std::optional<std::vector<R>> FromJsonList(std::string_view text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return std::nullopt;
    std::vector<R> out;
    out.reserve(j.size());
    for (const auto& e : j) {
        std::optional<R> r = FromJsonValue<R>(e);
        if (!r) return std::nullopt;
        out.push_back(std::move(*r));
    }
    return out;
}

}  // namespace engine
