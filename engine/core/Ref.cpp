/*
 * Gives each object a table slot and takes it back later; a reused slot has a new generation, so
 * old handles miss.
 */
#include "engine/core/Ref.h"

namespace engine {

Handle HandleTable::Add(Handled* target) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.target = target;
    s.alive = true;
    return {index, s.gen};
}

void HandleTable::Kill(Handle h) {
    if (h.index == 0 || h.index >= slots_.size()) return;
    Slot& s = slots_[h.index];
    // The slot is not freed here, so its index cannot pass to another object before Remove.
    if (s.gen == h.gen) s.alive = false;
}

void HandleTable::Remove(Handle h) {
    if (h.index == 0 || h.index >= slots_.size()) return;
    Slot& s = slots_[h.index];
    if (s.gen != h.gen) return;
    s.target = nullptr;
    s.alive = false;
    // Handles still holding the former number now fail the generation check.
    ++s.gen;
    free_.push_back(h.index);
}

}  // namespace engine
