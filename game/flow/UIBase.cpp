/*
 * Looks up a panel's canvas at creation and builds its name for log lines.
 */
#include "game/flow/UIBase.h"

namespace game {

void UIBase::Awake() { canvasGroup = GetComponent<engine::Canvas>(); }

std::string UIBase::LogText() const {
    const std::string& type = TypeName();
    return gameObject()->name + " (" + (type.empty() ? std::string("UIBase") : type) + ")";
}

}  // namespace game
