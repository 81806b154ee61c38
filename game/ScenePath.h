// ScenePath: a scene object named by its full path ("PlayingTwo/Map/ResetObjectThree/brick1"),
// found once and kept as a handle. The handle is used again while the object lives and its root
// is active, which is exactly when a fresh find by path would give the same object; otherwise the
// path is looked up afresh. A path that finds nothing gives nullptr and one log line naming it,
// written once until the path is found again, so a missing object costs no crash and no flood.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class ScenePath {
public:
    explicit ScenePath(std::string_view path) : path_(path) {}

    // The object at the path (active or not below an active root), or nullptr.
    engine::GameObject* Find();
    // The object's own active flag, when it is there; nothing happens otherwise.
    void SetActive(bool active) {
        if (engine::GameObject* o = Find()) o->SetActive(active);
    }

    const std::string& path() const { return path_; }

    // The log text written for a path that finds nothing.
    static std::string MissingText(std::string_view path);

private:
    std::string path_;
    engine::Ref<engine::GameObject> found_;
    bool reported_ = false;
};

}  // namespace game
