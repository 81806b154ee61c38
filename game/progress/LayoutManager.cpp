#include "game/progress/LayoutManager.h"

#include <cstdint>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/data/CachedFile.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/SaveJsonFile.h"

namespace game {

namespace {

using List = std::shared_ptr<const std::vector<Student>>;

const List& EmptyList() {
    static const List empty = std::make_shared<const std::vector<Student>>();
    return empty;
}

// The parsed layouts, per resource folder and asset name. Each keeps the asset's file through a
// CachedFile, so a look-up costs one stat() of it while it is unchanged.
struct LayoutEntry {
    std::string path;  // the file the name resolved to; empty until found
    engine::CachedFile file;
    uint64_t parsedVersion = UINT64_MAX;
    List list;  // nothing: the text is no JSON array of records
};

enum class LoadResult { Missing, Bad, Loaded };

// `version`: the version of the file read, when there is one.
LoadResult LoadLayout(const std::string& name, List& out, uint64_t& version) {
    static std::unordered_map<std::string, LayoutEntry> cache;
    const engine::Resources& resources = engine::E().resources();
    static std::string key;  // kept, so a warm look-up allocates nothing
    key.assign(resources.Root().native());
    key += '\0';
    key += name;
    LayoutEntry& e = cache[key];
    if (e.path.empty() || e.file.Refresh(e.path) == engine::CachedFile::State::Missing) {
        // Not found before, or gone since: resolve the name again (NAME.json, NAME.txt, NAME).
        std::optional<std::filesystem::path> file = resources.Resolve(name);
        e.path = file ? file->native() : std::string();
        if (e.path.empty()) return LoadResult::Missing;
        e.file.Refresh(e.path);
    }
    if (e.file.state() != engine::CachedFile::State::Read) return LoadResult::Missing;
    if (e.parsedVersion != e.file.version()) {
        std::optional<std::vector<Student>> parsed = engine::FromJsonList<Student>(e.file.text());
        e.list = parsed ? std::make_shared<const std::vector<Student>>(std::move(*parsed)) : nullptr;
        e.parsedVersion = e.file.version();
    }
    version = e.file.version();
    if (!e.list) return LoadResult::Bad;
    out = e.list;
    return LoadResult::Loaded;
}

}  // namespace

LayoutManager::LayoutManager(LayoutFamily family)
    : family_(family), chapter_(Chapter(family.chapter)), list_(EmptyList()) {}

void LayoutManager::Awake() { ClaimInstance(); }

void LayoutManager::Start() { GoLevelNode(); }

void LayoutManager::GoLevelNode() { ChooseLayout(true); }

void LayoutManager::ChooseLayout(bool recheckAsset) {
    const std::optional<GuanKaBean>& bean =
        SaveJsonFile::ReadJsonObjectCached<GuanKaBean>(chapter_->checkpointFile);
    auto load = [&](const std::string& name) {
        const long frame = engine().time().frameCount;
        // The load is skipped only for the same asset in the same frame without a forced recheck.
        // A failed load clears loadedName_, so the next look-up tries again even within that
        // frame.
        if (recheckAsset || name != loadedName_ || frame != assetCheckedFrame_) {
            GoNode(name);
            assetCheckedFrame_ = frame;
        }
    };
    if (!bean) {
        load(family_.layouts[0]);
        return;
    }
    if (family_.logsChoice) {
        engine::Log::Write(bean->name.value_or(""));
        engine::Log::Write("获取当前关卡啦,PlayingOne");
        engine::Log::Write("获取当前关卡啦,PlayingOne bean.tag=" + bean->tag.value_or(""));
    }
    if (bean->tag != chapter_->tag) return;
    static constexpr std::array<std::string_view, 3> kNodes{"NodeOne", "NodeTwo", "NodeThree"};
    for (size_t i = 0; i < kNodes.size(); ++i) {
        // An unset name equals none of the three, so the loop ends without a load and list_ keeps
        // its records.
        if (bean->name == kNodes[i]) {
            load(family_.layouts[i]);
            return;
        }
    }
}

void LayoutManager::GoNode(const std::string& name) {
    List loaded;
    uint64_t version = 0;
    switch (LoadLayout(name, loaded, version)) {
        case LoadResult::Missing:
            list_ = EmptyList();
            loadedName_.clear();
            engine::Log::Write(kMissingAssetLog);
            return;
        case LoadResult::Bad: {
            list_ = EmptyList();
            loadedName_.clear();
            auto [logged, first] = loggedBad_.try_emplace(name, version);
            if (first || logged->second != version) {
                logged->second = version;
                engine::Log::Write(std::string(kBadAssetLog) + name);
            }
            return;
        }
        case LoadResult::Loaded:
            loggedBad_.erase(name);  // mended: a new damage is news again
            list_ = std::move(loaded);
            loadedName_ = name;
            return;
    }
}

std::optional<Student> LayoutManager::getObjectByName(std::string_view name) {
    if (family_.rechoosesBeforeLookUp) ChooseLayout(false);
    // The match is returned as a copy, so the caller's record outlives a later replacement of
    // list_.
    for (const Student& s : *list_)
        if (s.name && *s.name == name) return s;
    return std::nullopt;
}

}  // namespace game
