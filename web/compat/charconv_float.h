// Floating-point std::to_chars and std::from_chars for a standard library that has only the
// integer ones (the browser toolchain's). Included before every source of the browser build,
// and only when the toolchain lacks them (cmake/Web.cmake checks), so the game's code stays
// plain standard C++. Behaves as the standard ones do for what the game uses: the shortest
// text that reads back as the same value, the scientific, fixed and general forms, and
// parsing without leading spaces or "+", hexadecimal or locale.
#pragma once
#ifdef __cplusplus
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {
namespace trapline_compat {

template <class T>
T Parse(const char* s, char** end) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(s, end);
    else return std::strtod(s, end);
}

template <class T>
to_chars_result Print(char* first, char* last, const char* format, int precision, T value) {
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, format, precision, static_cast<double>(value));
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, errc()};
}

// Fewest digits after the point, in scientific form, that read back as value.
template <class T>
int ShortestPrecision(T value) {
    const int most = sizeof(T) == sizeof(float) ? 8 : 16;
    char buf[64];
    for (int p = 0; p < most; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, static_cast<double>(value));
        if (Parse<T>(buf, nullptr) == value) return p;
    }
    return most;
}

template <class T>
to_chars_result Scientific(char* first, char* last, T value, int precision) {
    return Print(first, last, "%.*e", precision, value);
}

template <class T>
to_chars_result Shortest(char* first, char* last, T value) {
    const int p = ShortestPrecision(value);
    char sci[64], fixed[400];
    std::snprintf(sci, sizeof sci, "%.*e", p, static_cast<double>(value));
    const size_t sciLen = std::strlen(sci);
    // The same digits without exponent: as many decimals as the exponent leaves.
    const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    const int decimals = p - exponent > 0 ? p - exponent : 0;
    std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
    const char* pick = std::strlen(fixed) <= sciLen ? fixed : sci;
    const size_t n = std::strlen(pick);
    if (n > static_cast<size_t>(last - first)) return {last, errc::value_too_large};
    std::memcpy(first, pick, n);
    return {first + n, errc()};
}

template <class T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    // The standard form takes no spaces, no "+" and no hexadecimal prefix.
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                       *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    if (last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = 0;  // "0x..." reads as the zero before the x
        return {p + 1, errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const T v = Parse<T>(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}

}  // namespace trapline_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
    return trapline_compat::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return trapline_compat::Shortest(first, last, value);
}
namespace trapline_compat {

template <class T>
to_chars_result Formatted(char* first, char* last, T value, chars_format f) {
    if (f == chars_format::scientific) return Print(first, last, "%.*e", ShortestPrecision(value), value);
    return Shortest(first, last, value);  // fixed and general: the shortest plain text
}

template <class T>
to_chars_result Formatted(char* first, char* last, T value, chars_format f, int precision) {
    const char* format = f == chars_format::scientific ? "%.*e" : f == chars_format::fixed ? "%.*f" : "%.*g";
    return Print(first, last, format, precision, value);
}

}  // namespace trapline_compat

inline to_chars_result to_chars(char* first, char* last, float value, chars_format f) {
    return trapline_compat::Formatted(first, last, value, f);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format f) {
    return trapline_compat::Formatted(first, last, value, f);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format f, int precision) {
    return trapline_compat::Formatted(first, last, value, f, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format f, int precision) {
    return trapline_compat::Formatted(first, last, value, f, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return trapline_compat::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return trapline_compat::FromChars(first, last, value);
}

}  // namespace std
#endif
