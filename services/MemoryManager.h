// The low-memory handler: each warning from the platform lowers the graphics quality by one level.
#pragma once
#include "engine/Engine.h"

/// Hears the engine's low-memory notification while enabled. The first one wins and keeps itself across
/// scene changes; a later one destroys its own object.
class MemoryManager : public engine::Component {
  public:
    /// The live handler; set by the first one created.
    static engine::Ref<MemoryManager> Instance;

    /// Logs the warning and lowers the graphics quality one level, unless a warning is being handled already.
    /// A quality change that fails is logged and leaves the next warning free to try again.
    void LowMemory();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLowMemory() override;

  private:
    // True while a warning is being handled.
    bool _once = false;
    // Whether the handler is registered with the notification: from enabling to disabling.
    bool registered_ = false;
};
