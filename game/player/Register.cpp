// The player component types, in alphabetical order.
#include "engine/core/Registry.h"
#include "game/player/Background.h"
#include "game/player/BtcCoin.h"
#include "game/player/Coin.h"
#include "game/player/FollowPlayer.h"
#include "game/player/KillerMark.h"
#include "game/player/MushRoomGreen.h"
#include "game/player/Parallax.h"
#include "game/player/Player.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerEffect.h"
#include "game/player/PlayerOne.h"
#include "game/player/SpriteDeathEffect.h"
#include "game/player/SpriteOnePwx.h"
#include "game/player/TestScripts.h"
#include "game/player/TouchButton.h"

namespace game {

// Adds each player component type to the shared registry under a string that matches its class
// name letter for letter, odd spellings such as PlayerConllisions included. Scenes refer to
// components by name, so renaming a class should leave its string as it is. A new component needs
// its include above as well as a line here.
void RegisterPlayerTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Add<Background>("Background");
    r.Add<BtcCoin>("BtcCoin");
    r.Add<Coin>("Coin");
    r.Add<FollowPlayer>("FollowPlayer");
    r.Add<KillerMark>("KillerMark");
    r.Add<MushRoomGreen>("MushRoomGreen");
    r.Add<Parallax>("Parallax");
    r.Add<Player>("Player");
    r.Add<PlayerConllisions>("PlayerConllisions");
    r.Add<PlayerEffect>("PlayerEffect");
    r.Add<PlayerOne>("PlayerOne");
    r.Add<SpriteDeathEffect>("SpriteDeathEffect");
    // Stays in the list although the type does nothing, because scenes still name it.
    r.Add<SpriteOnePwx>("SpriteOnePwx");
    r.Add<TestScripts>("TestScripts");
    r.Add<TouchButton>("TouchButton");
}

}  // namespace game
