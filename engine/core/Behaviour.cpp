/*
 * Links components to their engine, which holds the queues for sequences and delayed calls and
 * runs them each frame. Operations are found by name in the component's type description and run
 * through the engine's RunHook; event lists end in the same lookup. A wait only records its wake
 * condition in the sequence's promise, for Engine::RunSequences to read.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/data/Log.h"

namespace engine {

namespace {
const std::string kNoName;
}

const std::string& Behaviour::TypeName() const { return type_ ? type_->name : kNoName; }

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && owner_ && !owner_->destroyed() && alive() && owner_->activeInHierarchy();
}

void Behaviour::SetEnabled(bool on) {
    if (on == enabled_) return;
    // Set before the engine is told, since it reads this flag to choose between OnEnable and
    // OnDisable.
    enabled_ = on;
    if (owner_) owner_->engine()->OnComponentEnabledChanged(this);
}

void Behaviour::StartSequence(Sequence seq) {
    Sequence::Handle h = seq.Release();
    if (!h) return;
    if (!isActiveAndEnabled()) {
        // Like a component on an inactive object: the sequence cannot start.
        h.destroy();
        return;
    }
    engine().RegisterSequence(this, h);
}

void Behaviour::StopAllSequences() { engine().StopSequences(this); }

// The name is looked up only when the call is due, so an unknown one gives a warning then, not
// here.
void Behaviour::Invoke(std::string_view op, float seconds) { engine().AddInvoke(this, std::string(op), seconds); }

void Behaviour::CancelInvoke() { engine().CancelInvokes(this); }

bool Behaviour::CallOperation(std::string_view op) {
    if (!type_) return false;
    auto it = type_->ops.find(op);
    if (it == type_->ops.end()) return false;
    auto fn = it->second;
    engine().RunHook(this, it->first.c_str(), [&] { fn(*this); });
    return true;
}

bool Behaviour::CallOperation(std::string_view op, float argument) {
    if (!type_) return false;
    auto it = type_->numberOps.find(op);
    if (it == type_->numberOps.end()) return false;
    auto fn = it->second;
    engine().RunHook(this, it->first.c_str(), [&] { fn(*this, argument); });
    return true;
}

void Wait::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitFrame = false;
    // In scaled time: a 0.5 s wait begun at 2.0 resumes in the first frame whose time reaches 2.5.
    p.wakeAt = Engine::Get().time().time + seconds;
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    h.promise().waitFrame = true;
}

void EventList::Invoke() const {
    for (const auto& c : calls) {
        GameObject* t = c.target.get();
        if (!t) continue;
        Behaviour* b = t->GetComponentByType(c.component);
        if (!b) continue;
        // Number operations have their own table: an entry with an argument never falls back to a
        // plain operation of that name.
        const bool called = c.hasArgument ? b->CallOperation(c.method, c.argument) : b->CallOperation(c.method);
        if (!called)
            Log::Warn("No operation " + c.component + "." + c.method + " on " + t->Path());
    }
}

}  // namespace engine
