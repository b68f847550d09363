#include "workers/ParticleManager.h"

#include <algorithm>

engine::Ref<ParticleManager> ParticleManager::Instance;

namespace {

// Shows entry `index` of a pool and moves the index on, round to the first entry after the last. An empty
// pool has nothing to show (the content loader refuses one, but a scene built in code may have it).
void ShowNext(const std::vector<engine::SceneObject*>& pool, int32_t& index) {
    if (pool.empty()) return;
    if (index < 0 || static_cast<size_t>(index) >= pool.size()) index = 0;
    if (engine::SceneObject* o = pool[static_cast<size_t>(index)]) o->SetActive(true);
    index = static_cast<size_t>(index) + 1 >= pool.size() ? 0 : index + 1;
}

}  // namespace

void ParticleManager::OnCreate() {
    Instance = this;
}

void ParticleManager::ShowMoveAbleCoins() {
    ShowNext(moveAbleCoins, coinsIndex);
}

void ParticleManager::ShowMoveAbleGems() {
    ShowNext(moveAbleGems, gemsIndex);
}

void ParticleManager::ShowCoinsParticle(int32_t length) {
    const size_t shown = length <= 0 ? 0 : std::min(coinsParticles.size(), static_cast<size_t>(length));
    for (size_t i = 0; i < shown; ++i)
        if (coinsParticles[i]) coinsParticles[i]->SetActive(true);
    ShowMoveAbleCoins();
}
