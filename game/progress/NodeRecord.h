// NodeRecord: the member list shared by the checkpoint record and the layout record, which
// both carry the same ten members in the same order.
#pragma once
#include <tuple>

#include "engine/data/JsonRecord.h"

namespace game {

// The Members() list of a record type R with the ten node members, in the order they are
// written to JSON. R declares them itself:
//   std::optional<std::string> type, name, tag;  float x = 0, y = 0, z = 0;
//   std::optional<std::string> direction, enable, flag, flagTwo;
// (optional strings: an unset one is written as null, a missing or null one reads back unset).
template <class R>
constexpr auto NodeRecordMembers() {
    using engine::Member;
    return std::make_tuple(Member("type", &R::type), Member("name", &R::name), Member("tag", &R::tag),
                           Member("x", &R::x), Member("y", &R::y), Member("z", &R::z),
                           Member("direction", &R::direction), Member("enable", &R::enable),
                           Member("flag", &R::flag), Member("flagTwo", &R::flagTwo));
}

}  // namespace game
