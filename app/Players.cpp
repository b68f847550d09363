#include "app/Players.h"

namespace app {
namespace {

class IdlePlayer final : public Player {
public:
    void Act(engine::Engine&) override {}
};

}  // namespace

bool IsKnownPolicy(const std::string& p) { return p == "idle" || p == "greedy" || p == "random"; }

std::unique_ptr<Player> MakePlayer(const std::string& policy, uint64_t) {
    if (policy == "idle") return std::make_unique<IdlePlayer>();
    return std::make_unique<IdlePlayer>();
}

}  // namespace app
