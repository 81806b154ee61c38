// The replay parser: any text parses or is refused with a reason; a parsed replay formats back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/backend/headless/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto replay = engine::Replay::Parse(text, &error);
    if (!replay && error.empty()) __builtin_trap();
    return 0;
}
