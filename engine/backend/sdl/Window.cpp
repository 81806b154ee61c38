#include "engine/backend/sdl/Window.h"

#include <iostream>

namespace engine {

int RunWindowed(const RunOptions&) {
    std::cerr << "the windowed game is not built yet; use --headless\n";
    return 2;
}

}  // namespace engine
