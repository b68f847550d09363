// An engine on a fake clock whose platform keeps what the services asked of it, for the services tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "services/Platform.h"

namespace servicestest {

inline constexpr float kFrame = 1.0f / 30.0f;
/// 2027-01-01T01:00:00+01:00.
inline const engine::DateTime kStart{1798761600LL * 1000000, 60};

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::GetLog().Clear(); }

    /// A new engine on `prefs`, standing for a new process: the previous one goes first.
    void Boot(std::unique_ptr<engine::PlayerPrefs> prefs = engine::PlayerPrefs::InMemory()) {
        eng.reset();
        auto fake = std::make_unique<engine::FakeClock>(kStart);
        clock = fake.get();
        eng = std::make_unique<engine::Engine>(std::move(prefs), std::move(fake));
    }
    /// A new engine on the store in `dir`.
    void Boot(const std::filesystem::path& dir) { Boot(engine::PlayerPrefs::Open(dir)); }

    /// Registers `name` (once per engine) and loads it now.
    void Load(const std::string& name, engine::SceneBuilder builder) {
        if (!eng->HasScene(name)) eng->RegisterScene(name, std::move(builder));
        eng->LoadScene(name);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) eng->Frame(kFrame);
    }

    Platform& platform() { return Platform::Of(*eng); }
    RecordingAppEvents& appEvents() { return dynamic_cast<RecordingAppEvents&>(*platform().appEvents); }
    RecordingNotifications& notifications() {
        return dynamic_cast<RecordingNotifications&>(*platform().localNotifications);
    }
    RecordingVibration& vibration() { return dynamic_cast<RecordingVibration&>(*platform().vibration); }

    std::unique_ptr<engine::Engine> eng;
    engine::FakeClock* clock = nullptr;
};

}  // namespace servicestest
