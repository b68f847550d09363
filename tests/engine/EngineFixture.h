// An engine on a fake clock and a component that writes every lifecycle call it gets into a journal.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace enginetest {

inline constexpr float kFrame = 1.0f / 30.0f;

using Lines = std::vector<std::string>;

/// What the probes saw, in order, as "Name:Event".
struct Journal {
    Lines lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    /// The lines so far; the journal starts over.
    Lines Take() { return std::exchange(lines, {}); }
};

/// Records its lifecycle; each hook runs after its line is written.
class Probe : public engine::CopyableComponent<Probe> {
  public:
    Probe(Journal* journal, std::string name, bool steps = false, bool draws = false)
        : journal_(journal), name_(std::move(name)) {
        stepsEveryFrame = steps;
        preparesDraw = draws;
    }
    const std::string& name() const { return name_; }

    std::function<void(Probe&)> onCreate, onEnable, onStart, onUpdate, onDisable, onDestroy;
    int updates = 0;

  protected:
    void OnCreate() override { Note("Create", onCreate); }
    void OnEnable() override { Note("Enable", onEnable); }
    void OnStart() override { Note("Start", onStart); }
    void OnUpdate(float) override {
        ++updates;
        Note("Update", onUpdate);
    }
    void OnBeforeDraw() override { Note("BeforeDraw", nullptr); }
    void OnDisable() override { Note("Disable", onDisable); }
    void OnDestroy() override { Note("Destroy", onDestroy); }
    void OnPause(bool paused) override { Note(paused ? "Pause(1)" : "Pause(0)", nullptr); }
    void OnFocus(bool focused) override { Note(focused ? "Focus(1)" : "Focus(0)", nullptr); }
    void OnQuit() override { Note("Quit", nullptr); }

  private:
    void Note(const char* event, const std::function<void(Probe&)>& hook) {
        journal_->Add(name_ + ":" + event);
        if (hook) hook(*this);
    }
    Journal* journal_;
    std::string name_;
};

/// A fresh engine per test. The journal outlives the engine, which reports its teardown into it.
class EngineTest : public ::testing::Test {
  protected:
    Journal journal;
    engine::Engine eng{nullptr, std::make_unique<engine::FakeClock>()};

    /// Registers a scene and loads it now.
    void Load(const std::string& name, engine::SceneBuilder builder) {
        eng.RegisterScene(name, std::move(builder));
        eng.LoadScene(name);
    }
    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) eng.Frame(dt);
    }
    /// A probe on a new object of the active scene.
    Probe& AddProbe(const std::string& name, bool steps = false, engine::SceneObject* parent = nullptr) {
        return eng.CreateObject(name, parent).AddComponent<Probe>(&journal, name, steps);
    }
};

}  // namespace enginetest
