// Helpers for the shell, knife, bee and shooter tests: the game's engine with a log capture, and
// short ways to place a tagged object, count deaths and run a contact hook by hand.
#pragma once
#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/physics/Physics.h"
#include "tests/game/PlayerTestSupport.h"

namespace shootertest {

// The line PlayerOne::GoDie writes when a death begins.
inline const std::string kDeathLine = "开始死亡了》》》》》》》》》》》》》》》》》》》》》》》False";

class ShooterTest : public playertest::GameTest {
protected:
    engine::GameObject* Place(const std::string& name, const std::string& tag, engine::Vec3 at) {
        engine::GameObject* o = E().CreateObject(name);
        o->tag = tag;
        o->transform().SetPosition(at);
        return o;
    }
    // A component added to a fresh object at `at`; its creation hook has run.
    template <class T>
    T* Make(const std::string& name, engine::Vec3 at, const std::string& tag = "Untagged") {
        return Place(name, tag, at)->AddComponent<T>();
    }
    long Deaths() const { return std::count(log_.Lines().begin(), log_.Lines().end(), kDeathLine); }
    long LinesWith(const std::string& text) const {
        return std::count_if(log_.Lines().begin(), log_.Lines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Whether the object is destroyed (or already removed).
    static bool Gone(const engine::Ref<engine::GameObject>& o) { return !o || o->destroyed(); }

    engine::LogCapture log_;
};

}  // namespace shootertest
