// Checkpoint records for game tests: a short way to build one, and gtest printing them as
// their JSON text.
#pragma once
#include <ostream>

#include "engine/data/JsonRecord.h"
#include "game/progress/GuanKaBean.h"

namespace game {

inline void PrintTo(const GuanKaBean& b, std::ostream* os) { *os << engine::ToJson(b); }

}  // namespace game

namespace testrecords {

inline game::GuanKaBean Record(const char* type, const char* name, const char* tag, float x, float y, float z) {
    game::GuanKaBean b;
    b.type = type;
    b.name = name;
    b.tag = tag;
    b.x = x;
    b.y = y;
    b.z = z;
    return b;
}

}  // namespace testrecords
