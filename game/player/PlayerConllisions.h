// PlayerConllisions: the chapter-four player's contact handler and death entry.
//
// For now it only carries what the body and the failure panel already rely on: the static
// instance and the death latch. Its contact handling (deadly tags, the delayed death calls) and
// GoDie come next.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class PlayerConllisions : public engine::Behaviour {
public:
    // The chapter-four player's handler: the one created last.
    static inline engine::Ref<PlayerConllisions> Instance;

    // Death latch of chapter four: set by a death, cleared by a respawn or a replay.
    bool isDeading = false;

    // Creation: becomes the instance.
    void Awake() override;
};

}  // namespace game
