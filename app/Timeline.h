// What a headless run remembers: milestones, a timeline of samples, and their CSV, SVG and table forms.
#pragma once
#include <deque>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/Report.h"

namespace app {

/// Collects milestones and samples over one run (across restarts).
class Timeline {
  public:
    /// Looks at the state after a frame; milestones are taken at the frame they happen.
    void Observe(double gameTime, const Snapshot& s);
    /// Adds a timeline row.
    void Sample(double gameTime, const Snapshot& s);
    /// The game was quit and started again.
    void Restarted(double gameTime);
    int worldsCompleted() const { return worldsCompleted_; }
    int restarts() const { return restarts_; }
    /// The world being played, from 1.
    int world() const { return world_; }
    /// Milestones as JSON: [{"time":…, "event":…}, …].
    nlohmann::json Milestones() const;
    bool WriteCsv(const std::string& path) const;
    bool WriteSvg(const std::string& path) const;
    /// The summary table: milestones and the regular marks.
    void PrintSummary(std::ostream& out) const;

  private:
    // What the CSV, the plot and the table show of a sample, and no more: a long run keeps tens of thousands
    // of rows, and a snapshot's money text alone would double their size.
    struct Row {
        Row(double t, const Snapshot& s, int w);
        double time;
        double money;
        long long blocksPainted;
        int gems, level, earningIndex, speedIndex, countIndex, workersUnlocked, workersEnrolled,
            sitesFinished;
        float speed;
        int world;
    };
    struct Milestone {
        double time;
        std::string event;
    };
    void Add(double t, std::string event) { milestones_.push_back({t, std::move(event)}); }
    // In blocks, so that growing never copies the rows nor holds two copies at once.
    std::deque<Row> rows_;
    std::vector<Milestone> milestones_;
    Snapshot last_;
    bool haveLast_ = false;
    int worldsCompleted_ = 0;
    int restarts_ = 0;
    int world_ = 1;
    int bestLevel_ = 0;
    int bestWorkers_ = 0;
};

}  // namespace app
