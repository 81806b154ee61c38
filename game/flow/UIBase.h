// UIBase: a screen of a chapter's panel stack (play panel, failure or success panel); the
// panel manager tells it when it is pushed, covered, uncovered and popped.
#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/media/Media.h"

namespace game {

class UIBase : public engine::Behaviour {
public:
    // The panel has just been pushed (it is not yet on the stack while this runs).
    virtual void DoOnEntering() {}
    // Another panel has been pushed on top of it.
    virtual void DoOnPausing() {}
    // The panel above it has been popped and it is the live one again.
    virtual void DoOnResuming() {}
    // The panel has been popped.
    virtual void DoOnExiting() {}

    // The text form of the panel in log lines: its object's name and its component type, e.g.
    // "PlayingOne (PlayingOne)" ("UIBase" for a type the registry does not know).
    std::string LogText() const;

protected:
    // Creation: the host calls it once, when the panel's object is first made active.
    void Awake() override;

    // The canvas on the panel's own object, if it has one. Panels show and hide themselves by
    // activating and deactivating their object; nothing reads this.
    engine::Ref<engine::Canvas> canvasGroup;
};

}  // namespace game
