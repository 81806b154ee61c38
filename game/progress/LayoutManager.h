// LayoutManager: the object layout of a chapter's current checkpoint, a list of Student records
// read from a text asset of the resource folder, and look-ups in it by object name. The four
// chapter managers (JsonManager, SceneTwoJsonManager, ...) are this class with their chapter's
// row of LayoutFamily and a static instance of their own.
//
// Hazards do not pick a manager themselves: LayoutFor(chapter) in game/Chapters.h gives the one of
// the chapter in "level_num" (see game/hazards/README.md).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/Student.h"

namespace game {

// What tells one chapter's layout manager from another's. The checkpoint file and the chapter
// tag come from the chapter table (ProgressKeys.h).
struct LayoutFamily {
    int chapter;                             // 1..4
    std::array<const char*, 3> layouts;      // layout asset of "NodeOne", "NodeTwo", "NodeThree"
    bool rechoosesBeforeLookUp;              // GoLevelNode before every getObjectByName
    bool logsChoice;                         // GoLevelNode logs the record's name and tag (chapter one)
};

class LayoutManager : public engine::Behaviour {
public:
    // Log line of a layout asset that is not there.
    static constexpr std::string_view kMissingAssetLog = "文件读取异常";
    // Prefix of the log line of a layout asset that is there but no JSON array of records; the
    // asset's name follows.
    static constexpr std::string_view kBadAssetLog = "布局文件损坏，已忽略：";

    template <class T>
    static void Describe(engine::TypeBuilder<T>& b) {
        b.Op("GoLevelNode", &LayoutManager::GoLevelNode);
    }

    // Chooses the layout of the checkpoint in the chapter's file and loads it:
    // - no record in the file (no file, or one that is no record): the "NodeOne" layout;
    // - chapter one only: logs the record's name, "获取当前关卡啦,PlayingOne" and
    //   "获取当前关卡啦,PlayingOne bean.tag=" followed by its tag;
    // - a record of another chapter's tag, or of a node other than the three: nothing is loaded
    //   and the list keeps what it held;
    // - else the layout of the record's node.
    // The file is read through a cache checked against the file's size and time stamp, so any
    // write to it is seen by the next call.
    void GoLevelNode();
    // Loads the layout asset `name` (resource name without extension) as the list. An asset that
    // is not there: the list is emptied and "文件读取异常" logged. An asset that is no JSON array
    // of records: the list is emptied and one line names the asset. Parsed layouts are kept per
    // asset and used again while the asset file is unchanged.
    void GoNode(const std::string& name);
    // The first record of the list, in list order, whose name is exactly `name`, or nothing.
    // Chapters one and two choose the layout again first (GoLevelNode), so the answer always
    // comes from the layout of the checkpoint stored at the moment of the call; chapters three
    // and four answer from the layout chosen at start.
    std::optional<Student> getObjectByName(std::string_view name);
    // The record's start position.
    static engine::Vec3 getPosition(const Student& data) { return {data.x, data.y, data.z}; }

    // The records of the loaded layout (empty before any load). Replaced, not changed, by a load.
    const std::vector<Student>& mList() const { return *list_; }
    const LayoutFamily& family() const { return family_; }
    const ChapterInfo& chapter() const { return *chapter_; }

protected:
    explicit LayoutManager(LayoutFamily family);
    // Creation: makes this manager its class's static instance.
    void Awake() override;
    // Once, at the start of the scene's first frame: the layout of the current checkpoint.
    void Start() override;
    virtual void ClaimInstance() = 0;

private:
    // GoLevelNode's choice. A look-up passes recheckAsset false: the checkpoint file is looked at
    // every time, the layout asset of the chosen node once a frame (a section reset makes one
    // look-up per hazard in one frame; an edited asset is seen from the next frame on).
    void ChooseLayout(bool recheckAsset);

    LayoutFamily family_;
    const ChapterInfo* chapter_;
    std::shared_ptr<const std::vector<Student>> list_;
    std::string loadedName_;  // the asset the list came from; empty when it is no loaded layout
    long assetCheckedFrame_ = -1;
    // Damaged assets already logged by this manager, with the file version that was damaged: a
    // look-up every frame says so once per asset and scene load (again only once it changes).
    std::unordered_map<std::string, uint64_t> loggedBad_;
};

// A chapter's manager class: LayoutManager plus a static instance of its own, the manager
// created last (it reads as none once that manager's scene is gone).
template <class Self>
class ChapterLayoutManager : public LayoutManager {
public:
    static inline engine::Ref<Self> Instance;

protected:
    using LayoutManager::LayoutManager;
    void ClaimInstance() override { Instance = static_cast<Self*>(this); }
};

}  // namespace game
