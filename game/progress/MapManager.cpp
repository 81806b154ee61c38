/*
 * Runs two cannons from one Update, each with its own firing state. pIndex is a one-shot latch
 * that CheckBrick clears on firing and ResetThree sets again. count is a stopwatch that Update
 * advances through CheckPlayer only while the player's x is in the window, so leaving pauses it
 * and does not clear it.
 */
#include "game/progress/MapManager.h"

#include "engine/core/Engine.h"
#include "engine/media/Media.h"
#include "game/Tags.h"
#include "game/hazards/Paodanone.h"
#include "game/hazards/Paodaotwo.h"

namespace game {

void MapManager::Describe(engine::TypeBuilder<MapManager>& b) {
    b.Field("paodan", &MapManager::paodan)
        .Field("pIndex", &MapManager::pIndex)
        .Field("paodan2", &MapManager::paodan2)
        .Field("countTime", &MapManager::countTime)
        .Field("count", &MapManager::count)
        .Op("CheckBrick", &MapManager::CheckBrick)
        .Op("CheckPlayer", &MapManager::CheckPlayer)
        .Op("ResetTwo", &MapManager::ResetTwo)
        .Op("ResetThree", &MapManager::ResetThree);
}

engine::GameObject* MapManager::ActivePlayer() {
    engine::GameObject* p = player_.get();
    // The kept player is reused only while it exists, is active and still has its tag; otherwise a
    // tag search replaces it, possibly with null.
    if (p && !p->destroyed() && p->activeInHierarchy() && p->tag == tags::kPlayer) return p;
    p = engine().FindWithTag(tags::kPlayer);
    player_ = engine::Ref<engine::GameObject>(p);
    return p;
}

void MapManager::Update() {
    CheckBrick();
    engine::GameObject* player = ActivePlayer();
    if (!player) return;
    const float x = player->transform().position().x;
    if (x > kPlayerWindowFrom && x < kPlayerWindowTo) CheckPlayer();
}

void MapManager::CheckBrick() {
    if (pIndex == 0) return;
    for (ScenePath* brick : {&brick2_, &brick3_, &brickone_}) {
        engine::GameObject* o = brick->Find();
        if (!o || !o->activeSelf()) return;
    }
    // Without a template the cannon stays armed, since pIndex is cleared only after a shot.
    if (!paodan) return;
    engine::GameObject* ball = engine().Instantiate(paodan, brickShotFrom, 0);
    ball->SetParent(gameObject());
    if (auto* look = ball->GetComponent<engine::SpriteRenderer>()) look->sortingOrder = brickShotSortingOrder;
    if (auto* shell = ball->GetComponent<Paodanone>()) {
        shell->speed = brickShotSpeed;
        shell->SetDirection(-1, 0);
    }
    pIndex = 0;
}

void MapManager::CheckPlayer() {
    // With count at 3.99 and countTime 4, a 0.02 s frame only raises count to 4.01; the shot comes
    // on the next call.
    if (!(count > static_cast<float>(countTime))) {
        count += engine().time().deltaTime;
        return;
    }
    if (paodan2) {
        engine::GameObject* shot = engine().Instantiate(paodan2, timedShotFrom, 0);
        shot->SetParent(gameObject());
        if (auto* shell = shot->GetComponent<Paodaotwo>()) {
            shell->speed = timedShotSpeed;
            shell->SetDirection(1, 0);
        }
    }
    count = 0;
}

void MapManager::ResetThree() {
    brick1_.SetActive(false);
    brick2_.SetActive(false);
    brick3_.SetActive(false);
    brickone_.SetActive(false);
    jingji2_.SetActive(false);
    // Arming relies on the bricks being hidden as well: if they stayed active, the next CheckBrick
    // would fire at once.
    pIndex = 1;
}

}  // namespace game
