# The browser build (emcmake cmake ...): the libraries come from the prefix scripts/web.sh builds
# from source, the game links into a page with its content packed in. Every workaround this
# toolchain needs is here, each with the reason.

# The page runs on the browser's main thread only: no threads anywhere, so the data layer writes
# in place instead of handing writes to a thread of its own.
set(TRAPLINE_NO_THREADS ON CACHE BOOL "Build without threads" FORCE)

find_package(box2d 2.4 REQUIRED CONFIG)
find_package(SDL2 REQUIRED CONFIG)
# The image library decodes and writes PNG itself (its built-in decoder and writer), but its
# config file still asks for libpng; an empty stand-in answers that.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED CONFIG)
# Only static libraries are built for the browser; the rest of the build names the usual targets.
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

# C++ exceptions are used by the engine (scene loading reports through them); emscripten only
# catches them when compiled and linked with this. Its prebuilt runtime has no native wasm
# exception variant, so it is the JavaScript-assisted kind.
target_compile_options(trapline_options INTERFACE -fexceptions)
target_link_options(trapline_options INTERFACE -fexceptions)

# This emscripten's C++ library has std::to_chars and std::from_chars for integers only; the
# game's number text needs them for floats too. A stand-in is put before every source then.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_cxx_source_compiles([[
#include <charconv>
int main() { char b[32]; float f = 0; std::from_chars(b, b + 1, f); return std::to_chars(b, b + 32, 1.5f).ptr == b; }
]] TRAPLINE_HAS_FLOAT_CHARCONV)
if(NOT TRAPLINE_HAS_FLOAT_CHARCONV)
  target_compile_options(trapline_options INTERFACE "SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/charconv_float.h")
endif()

# Its C++ library also keeps coroutines under <experimental/coroutine> only.
check_cxx_source_compiles([[
#include <coroutine>
int main() { return 0; }
]] TRAPLINE_HAS_COROUTINE_HEADER)
if(NOT TRAPLINE_HAS_COROUTINE_HEADER)
  target_include_directories(trapline_options SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/web/compat/include)
  # The compiler says the experimental names are going away; with this toolchain they are all there is.
  target_compile_options(trapline_options INTERFACE -Wno-deprecated-experimental-coroutine)
endif()

unset(CMAKE_REQUIRED_FLAGS)

# Link flags of the page. They go through a response file: CMake with Ninja escapes "$" twice
# inside target_link_options, and the "$name" entries below then reach the linker as "$".
set(TRAPLINE_WEB_LINK_FLAGS
  # The heap grows with the scene instead of a fixed size chosen up front.
  -sALLOW_MEMORY_GROWTH=1
  # This emscripten's HTML minifier call fails (a Python TypeError); the page is small anyway.
  -sMINIFY_HTML=0
  # SDL's audio calls these JavaScript helpers without pulling them in: without the first there
  # is no sound ("autoResumeAudioContext is not defined"), without the second SDL's audio
  # callback fails ("dynCall is not defined").
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']"
  # The page script calls the game's hooks and keeps the data folder in browser storage.
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
  -lidbfs.js
  -sENVIRONMENT=web
)
list(JOIN TRAPLINE_WEB_LINK_FLAGS "\n" _web_flags)
file(WRITE ${CMAKE_BINARY_DIR}/web-link.rsp "${_web_flags}\n")
set(TRAPLINE_WEB_LINK_RSP ${CMAKE_BINARY_DIR}/web-link.rsp)

# The fonts the text drawing looks for, packed at the same paths (the game only needs the Latin
# one: the chapters' texts are all Latin).
set(TRAPLINE_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${TRAPLINE_WEB_FONT})
  message(FATAL_ERROR "${TRAPLINE_WEB_FONT} is missing: install fonts-dejavu-core")
endif()
# EM_ASM's JavaScript names its arguments $0, $1, ...: under -Wpedantic each is a warning.
target_compile_options(trapline_options INTERFACE -Wno-dollar-in-identifier-extension)
