// The preference store: any file opens as a store or as damaged, and saves again; whatever the
// writer produces the reader takes as it is (never as damaged), and writes back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/Log.h"
#include "engine/data/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        engine::Log::SetTerminal(false);
        auto p = std::filesystem::temp_directory_path() / ("trapline-fuzz-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    const auto file = folder / "preferences.store";
    std::error_code ec;
    std::filesystem::remove(folder / "preferences.store.bad", ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Preferences prefs;
    prefs.Open(file);
    std::filesystem::remove(folder / "preferences.store.bad", ec);  // a damaged input, set aside
    for (const auto& [key, value] : prefs.All()) (void)prefs.HasKey(key);
    prefs.SetInt("die_num", prefs.GetInt("die_num") + (prefs.GetInt("die_num") < 1000 ? 1 : 0));
    prefs.SetString("level_name", prefs.GetString("level_name"));
    if (!prefs.Flush()) __builtin_trap();
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (written.size() > engine::Preferences::kMaxFileBytes) __builtin_trap();
    engine::Preferences again;
    again.Open(file);
    if (std::filesystem::exists(folder / "preferences.store.bad")) __builtin_trap();  // set aside: not readable
    if (again.All() != prefs.All()) __builtin_trap();  // what was saved reads back
    again.SetInt("die_num", again.GetInt("die_num") + 1);
    again.SetInt("die_num", again.GetInt("die_num") - 1);
    if (!again.Flush()) __builtin_trap();
    std::ifstream in2(file, std::ios::binary);
    const std::string rewritten((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    if (rewritten != written) __builtin_trap();  // a second round trip changes nothing
    return 0;
}
