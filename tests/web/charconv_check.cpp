// Checks the browser build's float to_chars/from_chars against what the desktop's standard
// library gives for the same values (the expected texts were taken from it). Run with node.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

namespace {

// Counts mismatches from Expect and from the parse loop alike; main turns a non-zero count into
// exit code 1.
int failures = 0;

void Expect(const std::string& got, const std::string& want, const char* what, double v) {
    if (got == want) return;
    std::printf("FAIL %s of %.9g: got \"%s\", want \"%s\"\n", what, v, got.c_str(), want.c_str());
    ++failures;
}

// T stays float or double so that the matching overload runs: 0.1f gives "0.1" as a float, but
// widened to double it would give "0.10000000149011612". The pack passes on a format and a
// precision when given.
template <class T, class... A>
std::string Text(T v, A... a) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, a...);
    // to_chars writes no terminating zero, so r.ptr marks the end of the text. A full buffer would
    // come back as "error" and count as a mismatch.
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "error";
}

// `eight` has eight digits after the point, nine significant in all, which is enough to tell any
// two floats apart.
struct FloatCase {
    float v;
    const char *shortest, *scientific, *eight;
};
// Without a format, to_chars takes the shorter of fixed and scientific and prefers fixed on a tie:
// 100 beats 1e+02, while 1e+07 beats 10000000.
const FloatCase kFloats[] = {
    {0.25f, "0.25", "2.5e-01", "2.50000000e-01"},
    {-7.17f, "-7.17", "-7.17e+00", "-7.17000008e+00"},
    {1e-7f, "1e-07", "1e-07", "1.00000001e-07"},
    {3.4028235e38f, "3.4028235e+38", "3.4028235e+38", "3.40282347e+38"},
    {1.1754944e-38f, "1.1754944e-38", "1.1754944e-38", "1.17549435e-38"},
    {7.038531e-26f, "7.038531e-26", "7.038531e-26", "7.03853069e-26"},  // rounds differently via double
    {0.1f, "0.1", "1e-01", "1.00000001e-01"},
    {100.f, "100", "1e+02", "1.00000000e+02"},
    {123456.78f, "123456.78", "1.2345678e+05", "1.23456781e+05"},
    {-0.f, "-0", "-0e+00", "-0.00000000e+00"},
    {56.f, "56", "5.6e+01", "5.60000000e+01"},
    {0.70710677f, "0.70710677", "7.0710677e-01", "7.07106769e-01"},
    {123456792.f, "123456792", "1.2345679e+08", "1.23456792e+08"},
    {1e7f, "1e+07", "1e+07", "1.00000000e+07"},
    {12345678.f, "12345678", "1.2345678e+07", "1.23456780e+07"},
    {2.5e-5f, "2.5e-05", "2.5e-05", "2.49999994e-05"},
};

struct ParseCase {
    const char* text;
    std::errc ec;
    int used;       // characters consumed
    double value;   // when parsed
};
const ParseCase kParses[] = {
    {"1.5", std::errc(), 3, 1.5},
    {"-0.25x", std::errc(), 5, -0.25},
    {"1e3", std::errc(), 3, 1000},
    {" 1", std::errc::invalid_argument, 0, 0},  // no leading space
    {"+1", std::errc::invalid_argument, 0, 0},  // no plus sign
    {"0x10", std::errc(), 1, 0},                // no hexadecimal: the 0 alone
    {"abc", std::errc::invalid_argument, 0, 0},
    {"", std::errc::invalid_argument, 0, 0},
    {"1e999", std::errc::result_out_of_range, 5, 0},
};

}  // namespace

int main() {
    for (const FloatCase& c : kFloats) {
        Expect(Text(c.v), c.shortest, "shortest", c.v);
        Expect(Text(c.v, std::chars_format::scientific), c.scientific, "scientific", c.v);
        Expect(Text(c.v, std::chars_format::scientific, 8), c.eight, "scientific 8", c.v);
    }
    Expect(Text(0.1), "0.1", "shortest double", 0.1);
    Expect(Text(1e300), "1e+300", "shortest double", 1e300);
    Expect(Text(-1234.5678, std::chars_format::scientific), "-1.2345678e+03", "scientific double", -1234.5678);
    for (const ParseCase& c : kParses) {
        const std::string s = c.text;
        // A start value that no case parses to: from_chars must leave it alone on failure, so a
        // changed 42 shows a stray write.
        float f = 42;
        auto r = std::from_chars(s.data(), s.data() + s.size(), f);
        const int used = static_cast<int>(r.ptr - s.data());
        // A success must give the expected value, compared exactly as a float; a failure must
        // leave 42. "-0.25x" passes with 5 used because parsing stops at the x.
        const bool ok = r.ec == c.ec && used == c.used && (c.ec != std::errc() || f == static_cast<float>(c.value)) &&
                        (c.ec == std::errc() || f == 42);
        if (!ok) {
            std::printf("FAIL from_chars \"%s\": errc %d, used %d, value %g\n", c.text, static_cast<int>(r.ec), used, f);
            ++failures;
        }
    }
    std::printf(failures ? "number text: %d failures\n" : "number text: all cases match the desktop\n", failures);
    return failures ? 1 : 0;
}
