/*
 * Turns the per-frame snapshots of a run into milestones and sampled rows, then writes them as
 * JSON, CSV, an SVG chart and a text summary. Observe compares each snapshot with the one before
 * to find events and advances the world number. Sample stamps that number on its row, so for one
 * frame Observe has to run first. Restarted drops the remembered snapshot, so that what a new
 * start restores is not taken for progress. The writers only read the rows and milestones, and
 * they rely on rows being in time order.
 */
#include "app/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace app {

void Timeline::Observe(double t, const Snapshot& s) {
    if (!s.world) return;  // between worlds (the reset scene has none)
    // The first snapshot of a start is only a baseline. Workers, levels and finished sites it
    // already has give no milestones; a save restored with 4 workers next reports worker 5.
    if (!haveLast_) {
        last_ = s;
        haveLast_ = true;
        bestWorkers_ = s.workersUnlocked;
        bestLevel_ = s.level;
        return;
    }
    // Snapshots without a world never reach last_, so the completed flag of the old world is still
    // there when the next one appears, however many frames lie between. The worker record starts
    // over with the new world, while the level record carries on.
    if (s.world != last_.world && last_.worldCompleted) {
        ++world_;
        Add(t, "world " + std::to_string(world_) + " started");
        bestWorkers_ = s.workersUnlocked;
    }
    // Site counts are compared only within one world object, as another object has its own count.
    // Going from 2 to 4 sites between two snapshots gives one entry, "4 sites finished".
    if (s.world == last_.world) {
        if (s.sitesFinished > last_.sitesFinished)
            Add(t, "world " + std::to_string(world_) + ": " + std::to_string(s.sitesFinished) +
                       (s.sitesFinished == 1 ? " site" : " sites") + " finished");
        // The flag can stay set for many frames; counting its change from false to true counts
        // each completion once. RunSim ends a run on this count when a number of worlds is asked
        // for.
        if (s.worldCompleted && !last_.worldCompleted) {
            ++worldsCompleted_;
            Add(t, "world " + std::to_string(world_) + " completed");
        }
    }
    if (s.workersUnlocked > bestWorkers_) {
        bestWorkers_ = s.workersUnlocked;
        Add(t, "worker " + std::to_string(s.workersUnlocked) + " bought");
    }
    // Every mark passed gets its own entry: a jump from level 4 to 12 adds "level 5" and "level
    // 10". The record is raised after the loop, since the loop needs the old value.
    for (int mark : {5, 10, 20, 50})
        if (bestLevel_ < mark && s.level >= mark) Add(t, "level " + std::to_string(mark));
    bestLevel_ = std::max(bestLevel_, s.level);
    last_ = s;
}

// `w` is the timeline's own world number, not the snapshot's `world`, which identifies a scene
// load and also changes on a restart.
Timeline::Row::Row(double t, const Snapshot& s, int w)
    : time(t),
      money(s.money),
      blocksPainted(s.blocksPainted),
      gems(s.gems),
      level(s.level),
      earningIndex(s.earningIndex),
      speedIndex(s.speedIndex),
      countIndex(s.countIndex),
      workersUnlocked(s.workersUnlocked),
      workersEnrolled(s.workersEnrolled),
      sitesFinished(s.sitesFinished),
      speed(s.speed),
      world(w) {}

// A sample no later than the last row replaces it. RunSim takes a closing sample that may fall on
// the time of the last regular one, and this keeps a single row for that moment, with the newest
// values.
void Timeline::Sample(double t, const Snapshot& s) {
    if (!rows_.empty() && rows_.back().time >= t - 1e-9) {
        rows_.back() = Row(t, s, world_);
        return;
    }
    rows_.emplace_back(t, s, world_);
}

void Timeline::Restarted(double t) {
    ++restarts_;
    Add(t, "restart");
    // The new scene is another world object; it is the same world unless the last one was completed.
    haveLast_ = false;
}

nlohmann::json Timeline::Milestones() const {
    // Starting from an explicit array makes a run without milestones report [] rather than null.
    nlohmann::json out = nlohmann::json::array();
    for (auto& m : milestones_) out.push_back({{"time", m.time}, {"event", m.event}});
    return out;
}

bool Timeline::WriteCsv(const std::string& path) const {
    std::ofstream f(path, std::ios::trunc);
    if (!f) return false;
    f << "gameTime,money,gems,level,earningIndex,speedIndex,countIndex,workersUnlocked,workersEnrolled,"
         "sitesFinished,blocksPainted,speed,world\n";
    char buf[512];
    for (auto& r : rows_) {
        // The arguments must keep the order of the header above. 17 significant digits let the
        // money read back as exactly the same double.
        std::snprintf(buf, sizeof buf, "%.3f,%.17g,%d,%d,%d,%d,%d,%d,%d,%d,%lld,%.3f,%d\n", r.time, r.money,
                      r.gems, r.level, r.earningIndex, r.speedIndex, r.countIndex, r.workersUnlocked,
                      r.workersEnrolled, r.sitesFinished, r.blocksPainted, static_cast<double>(r.speed),
                      r.world);
        f << buf;
    }
    f.close();  // the rest of the buffer goes out here: a full disk may show only now
    return !f.fail();
}

namespace {
// Quotes pass through unchanged, so the result suits text between tags but not attribute values.
std::string Esc(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '<')
            o += "&lt;";
        else if (c == '>')
            o += "&gt;";
        else if (c == '&')
            o += "&amp;";
        else
            o += c;
    }
    return o;
}
}  // namespace

bool Timeline::WriteSvg(const std::string& path) const {
    std::ofstream f(path, std::ios::trunc);
    if (!f) return false;
    const double W = 960, H = 540, L = 80, R = 70, T = 76, B = 60;
    const double pw = W - L - R, ph = H - T - B;
    // Each of the three maxima starts at 1, so the scales below never divide by zero, even with no
    // rows.
    double tMax = rows_.empty() ? 1 : std::max(1.0, rows_.back().time);
    double mMax = 1;
    int lMax = 1;
    for (auto& r : rows_) {
        mMax = std::max(mMax, std::log10(std::max(1.0, r.money)));
        lMax = std::max({lMax, r.earningIndex, r.speedIndex, r.countIndex});
    }
    // Rounding up puts the top of the frame on a whole power of ten: a peak of 250000 has a
    // logarithm of about 5.4, so the axis ends at 1e6.
    mMax = std::ceil(mMax);
    auto X = [&](double t) { return L + pw * t / tMax; };
    // SVG y grows downwards, hence the `1 -`. With the axis ending at 1e6, 1000 is halfway: 76 +
    // 404 * 0.5 = 278. Amounts below 1 are drawn on the bottom line, as they have no usable
    // logarithm here.
    auto Ym = [&](double m) { return T + ph * (1 - std::log10(std::max(1.0, m)) / mMax); };
    auto Yl = [&](int l) { return T + ph * (1 - static_cast<double>(l) / lMax); };
    f << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H
      << "\" viewBox=\"0 0 " << W << " " << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    f << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    f << "<text x=\"" << W / 2
      << "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">Money (log scale) and upgrade "
         "levels over game time</text>\n";
    f << "<rect x=\"" << L << "\" y=\"" << T << "\" width=\"" << pw << "\" height=\"" << ph
      << "\" fill=\"none\" stroke=\"#888\"/>\n";
    for (int d = 0; d <= static_cast<int>(mMax); ++d) {
        double y = T + ph * (1 - d / mMax);
        f << "<line x1=\"" << L << "\" x2=\"" << L + pw << "\" y1=\"" << y << "\" y2=\"" << y
          << "\" stroke=\"#eee\"/>\n";
        f << "<text x=\"" << L - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">1e" << d << "</text>\n";
    }
    for (int k = 0; k <= 5; ++k) {
        // The label is placed at the rounded level, not at the even fifth, so it agrees with the
        // curves: with a maximum of 7 the second label is 1, not 1.4.
        int l = static_cast<int>(std::lround(lMax * k / 5.0));
        f << "<text x=\"" << L + pw + 6 << "\" y=\"" << Yl(l) + 4 << "\">" << l << "</text>\n";
    }
    for (int k = 0; k <= 6; ++k) {
        double t = tMax * k / 6;
        char lab[32];
        std::snprintf(lab, sizeof lab, "%.0f min", t / 60);
        f << "<text x=\"" << X(t) << "\" y=\"" << T + ph + 18 << "\" text-anchor=\"middle\">" << lab
          << "</text>\n";
    }
    f << "<text x=\"" << L + pw / 2 << "\" y=\"" << H - 14 << "\" text-anchor=\"middle\">game time</text>\n";
    f << "<text x=\"20\" y=\"" << T + ph / 2 << "\" transform=\"rotate(-90 20 " << T + ph / 2
      << ")\" text-anchor=\"middle\">money</text>\n";
    f << "<text x=\"" << W - 14 << "\" y=\"" << T + ph / 2 << "\" transform=\"rotate(90 " << W - 14 << " "
      << T + ph / 2 << ")\" text-anchor=\"middle\">upgrade level</text>\n";
    struct Series {
        const char* name;
        const char* color;
        int which;
    };
    const Series series[] = {{"money", "#1f77b4", 0},
                             {"earning level", "#2ca02c", 1},
                             {"speed level", "#ff7f0e", 2},
                             {"worker level", "#d62728", 3}};
    for (auto& se : series) {
        f << "<polyline fill=\"none\" stroke=\"" << se.color << "\" stroke-width=\"2\" points=\"";
        for (auto& r : rows_) {
            // Money uses the logarithmic left axis; the three upgrade levels share the linear
            // right one.
            double y = se.which == 0   ? Ym(r.money)
                       : se.which == 1 ? Yl(r.earningIndex)
                       : se.which == 2 ? Yl(r.speedIndex)
                                       : Yl(r.countIndex);
            f << X(r.time) << "," << y << " ";
        }
        f << "\"/>\n";
    }
    // The legend is one row between the title and the plot, clear of the curves and of the axis labels (the
    // top label of each axis reaches above the frame by most of a line). Text is about 7 units a letter.
    double legendWidth = 0;
    for (auto& se : series) legendWidth += 26 + 7.0 * std::strlen(se.name) + 24;
    // The last entry's trailing gap of 24 is left out when centring. The four names add up to 487
    // units, so the row starts at 480 - 463 / 2 = 248.5.
    double lx = W / 2 - (legendWidth - 24) / 2;
    const double ly = T - 30;
    f << "<g class=\"legend\">\n";
    for (auto& se : series) {
        f << "<line x1=\"" << lx << "\" x2=\"" << lx + 20 << "\" y1=\"" << ly << "\" y2=\"" << ly
          << "\" stroke=\"" << se.color << "\" stroke-width=\"3\"/><text x=\"" << lx + 26 << "\" y=\""
          << ly + 4 << "\">" << Esc(se.name) << "</text>\n";
        // This step must match the width summed above, or the legend drifts off centre.
        lx += 26 + 7.0 * std::strlen(se.name) + 24;
    }
    f << "</g>\n";
    f << "</svg>\n";
    f.close();
    return !f.fail();
}

void Timeline::PrintSummary(std::ostream& out) const {
    char buf[256];
    out << "Milestones\n";
    out << "  game time   event\n";
    for (auto& m : milestones_) {
        std::snprintf(buf, sizeof buf, "  %7.0f s   %s\n", m.time, m.event.c_str());
        out << buf;
    }
    out << "Marks\n";
    out << "  game time   world  money                  gems  level  earning  speed  workers  sites\n";
    double nextMark = 0;
    const double step = 300;
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto& r = rows_[i];
        // Prints the first row at or after each 300-second mark, and always the last row, so the
        // end state shows even between marks.
        if (r.time + 1e-9 < nextMark && i + 1 != rows_.size()) continue;
        std::snprintf(buf, sizeof buf, "  %7.0f s   %5d  %-20.6g  %5d  %5d  %7d  %5d  %7d  %5d\n", r.time,
                      r.world, r.money, r.gems, r.level, r.earningIndex, r.speedIndex, r.countIndex,
                      r.sitesFinished);
        out << buf;
        while (nextMark <= r.time + 1e-9) nextMark += step;
    }
}

}  // namespace app
