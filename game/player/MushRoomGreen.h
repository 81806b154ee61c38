// MushRoomGreen: a green mushroom that turns out to be bait: taking it raises two thorns out of
// hiding next to it. The section's reset shows the mushroom again and hides the thorns.
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "game/player/PlayerPickup.h"

namespace game {

class MushRoomGreen final : public PlayerPickup {
public:
    static void Describe(engine::TypeBuilder<MushRoomGreen>& b);

    // The thorns it reveals, chapter one's objects found at start; absent where the paths are not.
    static constexpr const char* kThornOnePath = "PlayingOne/Map/ResetObjectTwo/jingji6";
    static constexpr const char* kThornTwoPath = "PlayingOne/Map/ResetObjectTwo/jingji7";
    engine::Ref<engine::GameObject> jingJiOne;
    engine::Ref<engine::GameObject> jingJiTwo;

    // Once, when first active: finds the two thorns by path.
    void Start() override;

protected:
    // Shows whichever thorns were found.
    void OnTaken() override;
    // Hides whichever thorns were found.
    void OnPutBack() override;

private:
    void ShowThorns(bool on);
};

}  // namespace game
