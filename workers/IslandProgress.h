// The island's building progress as the save keeps it: which world this is, and per site in authored order
// how many of its blocks are painted in build order and whether it is finished, with the island content the
// state was taken on. Stored as versioned JSON text, for example
//
//   {"version":1,"world":2,"layout":"9a3f0c1d22e4b871",
//    "sites":[{"blocks":215,"painted":215,"finished":true},{"blocks":256,"painted":40,"finished":false}]}
//
// `world`, `blocks` and `layout` say which island the state belongs to, so that a state taken in another
// world or on other content (a changed island file, another build of the game) is recognised and set aside
// instead of misapplied.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HousePath;

/// One island's building progress, in the form the save holds.
class IslandProgress {
  public:
    /// The format this build writes and reads; a text of any other version is set aside.
    static constexpr int32_t kVersion = 1;
    /// World numbers run from 1 up to this: one world a minute for a thousand years stays below it.
    static constexpr int32_t kMaxWorld = 1'000'000'000;
    /// Sites and blocks per site a state may describe: far beyond any island and still cheap to read.
    static constexpr size_t kMaxSites = 1000;
    static constexpr int32_t kMaxBlocks = 1'000'000;
    /// The longest text that is parsed at all; a state of kMaxSites sites needs a small part of it.
    static constexpr size_t kMaxTextLength = 1 << 20;

    /// One site's progress.
    struct Site {
        /// The site's blocks in build order, as the island had them.
        int32_t blocks = 0;
        /// Blocks painted and paid, 0 to `blocks`.
        int32_t painted = 0;
        /// A builder walked off its last section; only with every block painted.
        bool finished = false;
        friend bool operator==(const Site&, const Site&) = default;
    };

    /// Which world of the player's the state was taken in, from 1 (one more than "world_index" then).
    int32_t world = 1;
    /// The fingerprint of the island content: 16 lower-case hex digits.
    std::string layout;
    /// The sites in authored order.
    std::vector<Site> sites;

    /// The state in `text`, or empty with the reason in `why` when it is not a state of this version within
    /// the limits above.
    static std::optional<IslandProgress> Parse(std::string_view text, std::string& why);
    /// The stored form, which Parse reads back equal.
    std::string ToJson() const;
    /// Why this state does not belong to the island `content` describes (another world, another layout,
    /// another number of sites, a site with another number of blocks); empty when it does. Any world's state
    /// may belong to world 1: that is where saves from before the worlds had islands of their own stand.
    std::string Mismatch(const IslandProgress& content) const;

    /// The island `sites` as they stand, with their blocks, painted blocks and finished flags, under the
    /// fingerprint `layout` (that of Layout(sites)).
    static IslandProgress Of(const std::vector<HousePath*>& sites, int32_t world, std::string layout);
    /// The fingerprint of an island's content: every site's index and kind, and the names of its blocks
    /// in build order.
    static std::string Layout(const std::vector<HousePath*>& sites);

    friend bool operator==(const IslandProgress&, const IslandProgress&) = default;
};
