// Handles to scene objects and components: an index plus a generation into one table, so a
// handle tests false as soon as its target is destroyed (or its scene unloaded), and nothing
// keeps a raw pointer across frames.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

struct Handle {
    uint32_t index = 0;  // 0 = no target
    uint32_t gen = 0;
    constexpr bool operator==(const Handle&) const = default;
};

class Handled;

class HandleTable {
public:
    // Inline: every handle look-up goes through it, many times a frame.
    static HandleTable& Get() {
        static HandleTable table;
        return table;
    }
    Handle Add(Handled* target);
    // The target stops being reachable through its handles (destroy marked); the slot is freed later.
    void Kill(Handle h);
    void Remove(Handle h);
    Handled* Find(Handle h) const {
        if (h.index == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return (s.gen == h.gen && s.alive) ? s.target : nullptr;
    }

private:
    struct Slot {
        Handled* target = nullptr;
        uint32_t gen = 1;
        bool alive = false;
    };
    std::vector<Slot> slots_{1};
    std::vector<uint32_t> free_;
};

class Handled {
public:
    Handled() : handle_(HandleTable::Get().Add(this)) {}
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    virtual ~Handled() { HandleTable::Get().Remove(handle_); }
    Handle handle() const { return handle_; }
    // True while no Destroy has been requested for this target.
    bool alive() const { return HandleTable::Get().Find(handle_) == this; }

protected:
    void KillHandle() { HandleTable::Get().Kill(handle_); }

private:
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Handled*>(p)->handle() : Handle{}) {}
    template <class U>
    Ref(const Ref<U>& o) : h_(o.handle()) {
        static_assert(std::is_base_of_v<T, U>, "Ref conversion only to a base type");
    }
    T* get() const { return static_cast<T*>(HandleTable::Get().Find(h_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    Handle handle() const { return h_; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { h_ = {}; }

private:
    Handle h_;
};

}  // namespace engine
