#include "boosters/WelcomeBackPanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "boosters/OfflineEarnings.h"

namespace UI {

namespace {

void SetText(engine::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

// "10", "2.5": hours in the shortest form that reads back to the float.
std::string Hours(float hours) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, hours);
    return std::string(buf, result.ptr);
}

}  // namespace

std::string WelcomeBackPanel::AwayLabel(double seconds) {
    // Held far inside int64 so that any away time a clock can give formats.
    const int64_t minutes = static_cast<int64_t>(std::floor(std::clamp(seconds, 0.0, 1e15) / 60.0));
    char buf[48];
    if (minutes < 60) {
        std::snprintf(buf, sizeof buf, "%lldm", static_cast<long long>(minutes));
    } else if (minutes < 24 * 60) {
        std::snprintf(buf, sizeof buf, "%lldh %02lldm", static_cast<long long>(minutes / 60),
                      static_cast<long long>(minutes % 60));
    } else {
        std::snprintf(buf, sizeof buf, "%lldd %02lldh", static_cast<long long>(minutes / (24 * 60)),
                      static_cast<long long>(minutes / 60 % 24));
    }
    return buf;
}

void WelcomeBackPanel::OpenPanel() {
    if (const OfflineEarnings* offline = OfflineEarnings::Instance.get()) {
        const OfflineEarnings::Offer& offer = offline->offer();
        // Money an earlier start offered may wait on its own after a short absence.
        SetText(awayText, offer.awaySeconds >= OfflineEarnings::kMinAwaySeconds
                              ? "You were away for " + AwayLabel(offer.awaySeconds)
                              : "Still waiting from your last visit");
        SetText(limitText,
                offer.capped ? "Your workers earn for up to " + Hours(offer.limitHours) + " hours away" : "");
        SetText(amountText, offline->pending().ToString());
    }
    BasePanel::OpenPanel();
}

void WelcomeBackPanel::CollectButtonClick() {
    if (auto* offline = OfflineEarnings::Instance.get()) offline->Collect();
    ClosePanel();
}

}  // namespace UI
