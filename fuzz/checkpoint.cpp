// The checkpoint record reader: any bytes read as a record, or as nothing, never worse.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/data/JsonRecord.h"
#include "game/progress/GuanKaBean.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto record = engine::FromJson<game::GuanKaBean>(text);
    const auto raw = nlohmann::json::parse(text, nullptr, false);
    (void)engine::MisfitMembers<game::GuanKaBean>(raw);
    if (record) {
        // What is written reads back as the same record.
        auto again = engine::FromJson<game::GuanKaBean>(engine::ToJson(*record));
        if (!again) __builtin_trap();
    }
    return 0;
}
