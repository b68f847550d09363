// What a finished block pays, shown where the player watches: "+520" appears on the block, rises, swells
// for a moment and fades out. The money itself is paid by the economy; this only shows the figure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "economy/Money.h"
#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/Ui.h"

namespace UI {
class FirstBlockHint;
}

/// Shows the amount of every paid block on a small pool of labels, each used in turn: a burst of blocks
/// restarts the oldest label rather than piling up more. Reached through Instance, which may be unset.
class PaidAmount : public engine::Component {
  public:
    PaidAmount() { preparesDraw = true; }

    /// The registered amounts; the latest one created wins.
    static engine::Ref<PaidAmount> Instance;

    /// Most labels on screen at once.
    static constexpr size_t kMaxLabels = 6;
    /// How long one amount shows, seconds.
    static constexpr float kSeconds = 1.4f;
    /// How far a label rises over its show, reference units (a tenth of the screen height).
    static constexpr float kRise = 190.0f;
    /// The swell at the start of a show: the label grows to this size and settles back to its own.
    static constexpr float kPopScale = 1.3f;
    /// Share of the show the swell takes.
    static constexpr float kPopShare = 0.2f;
    /// Share of the show after which the label starts to fade.
    static constexpr float kFadeFrom = 0.55f;

    /// The labels, each a text over a backing picture on one object, hidden until used; at most kMaxLabels
    /// of them are used.
    std::vector<engine::Text*> labels;
    /// The hint for a new player, told when the first block pays; none on a screen without it.
    UI::FirstBlockHint* firstBlockHint = nullptr;

    /// Shows "+amount" rising from `block` on the next label. The worker calls it for every block it is
    /// paid for, with the economy's figure for one block.
    void Show(const Money& amount, const engine::SceneObject& block);

    /// One label's show: the block it rises from and how far through it is (0 to 1; over when not live).
    struct Rise {
        engine::Vec3 anchor{};
        float progress = 0.0f;
        bool live = false;
    };
    /// The labels' shows, in the order of `labels`.
    const std::vector<Rise>& rises() const { return rises_; }

  protected:
    void OnCreate() override;
    void OnBeforeDraw() override;

  private:
    /// Places, sizes and tints one label for its show.
    void Place(size_t i, const engine::Camera* camera);

    std::vector<Rise> rises_;
    // The labels' authored looks, restored at every show.
    std::vector<float> fontSizes_;
    std::vector<engine::Color> backingColors_;
    std::vector<engine::Color> textColors_;
    size_t next_ = 0;
    // Found at the first show that needs it; the gameplay scene keeps one main camera.
    engine::Ref<engine::Camera> camera_;
};
