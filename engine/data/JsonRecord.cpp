#include "engine/data/JsonRecord.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace engine {

namespace {

// Lays out std::to_chars scientific text ("-7.17e+00", "5.6e+01", "1e-07") as a plain decimal
// with at least one digit after the point ("-7.17", "56.0", "0.0000001").
std::string PlainDecimal(std::string_view sci) {
    const std::size_t e = sci.find('e');
    std::string_view mantissa = sci.substr(0, e);
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    std::string out;
    if (!mantissa.empty() && mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;  // significant digits without the point
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }

    // The decimal point goes after `point` digits (may be <= 0 or past the last digit).
    const long point = static_cast<long>(exponent) + 1;
    const long count = static_cast<long>(digits.size());
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
    return out;
}

// True when text reads back as v the way the JSON reader does it: as a double, then cast to
// float (from_chars: independent of the C locale).
bool ReadsBackViaDouble(std::string_view text, float v) {
    double d = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    return ec == std::errc() && ptr == text.data() + text.size() && static_cast<float>(d) == v;
}

}  // namespace

// The shortest digits come from std::to_chars in scientific form, laid out as a plain decimal.
// Every finite float, however large or small, is written without exponent (at most about 50
// characters).
//
// The shortest digits read back as v when parsed straight to float, but nlohmann::json (and so
// FromJson) parses to double and then casts to float; that double rounding picks a neighbour
// for a few values (7.038531e-26f is the known one). For those, more digits are written, up to
// the 9 significant digits that always identify a float.
//
// NaN and the infinities have no JSON number form; they are written as null, like nlohmann::json
// does. Reading null into a float member keeps the member's default value.
std::string FloatText(float v) {
    if (!std::isfinite(v)) return "null";

    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (ec != std::errc()) return "null";  // cannot happen with this buffer size
    std::string text = PlainDecimal(std::string_view(buf, static_cast<std::size_t>(end - buf)));
    if (ReadsBackViaDouble(text, v)) return text;

    // More significant digits than the shortest (precision = digits after the point).
    const std::string_view shortest(buf, static_cast<std::size_t>(end - buf));
    int significant = 0;
    for (char c : shortest.substr(0, shortest.find('e'))) significant += (c >= '0' && c <= '9');
    for (int precision = significant; precision <= 8; ++precision) {
        char more[64];
        const auto r = std::to_chars(more, more + sizeof more, v, std::chars_format::scientific, precision);
        if (r.ec != std::errc()) break;
        std::string longer = PlainDecimal(std::string_view(more, static_cast<std::size_t>(r.ptr - more)));
        if (ReadsBackViaDouble(longer, v)) return longer;
    }
    return text;
}

// Escapes the quote, the backslash and the control characters below 0x20; every other byte,
// UTF-8 sequences included, is copied unchanged (so Chinese text stays readable in the file).
std::string JsonString(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace engine
