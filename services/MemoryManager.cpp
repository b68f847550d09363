/*
 * Turns the engine's low-memory call into one step down in graphics quality. OnEnable and
 * OnDisable set the flag that OnLowMemory checks before it calls LowMemory; a direct call to
 * LowMemory bypasses that flag.
 */
#include "services/MemoryManager.h"

#include <exception>
#include <string>

engine::Ref<MemoryManager> MemoryManager::Instance;

void MemoryManager::OnCreate() {
    engine::KeepFirstAcrossScenes(Instance, *this);
}

void MemoryManager::OnEnable() {
    registered_ = true;
}

void MemoryManager::OnDisable() {
    registered_ = false;
}

void MemoryManager::OnLowMemory() {
    if (registered_) LowMemory();
}

void MemoryManager::LowMemory() {
    engine::Log& log = engine().log();
    log.Debug("Device have low memory ");
    // Stops re-entry: a warning raised while the quality is being lowered is logged and goes no
    // further.
    if (_once) return;
    _once = true;
    try {
        engine().app.DecreaseQualityLevel();
        log.Debug("Reducing quality and releasing memory");
    } catch (const std::exception& e) {
        log.Debug(std::string("Could not lower the graphics quality: ") + e.what());
    } catch (...) {
        log.Debug("Could not lower the graphics quality");
    }
    // Cleared whatever happened above: a guard left set would turn every later warning away.
    _once = false;
}
