#include "app/DesktopServices.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "services/Vibration.h"

namespace app {
namespace {

using ordered_json = nlohmann::ordered_json;

ordered_json ParamsJson(const std::optional<EventParams>& parameters) {
    if (!parameters) return nullptr;
    ordered_json out = ordered_json::object();
    for (const auto& [key, value] : *parameters)
        std::visit([&out, &key](const auto& v) { out[key] = v; }, value);
    return out;
}

bool SoonerThan(const PendingReminder& a, const PendingReminder& b) {
    return a.fireTime.unixMicros != b.fireTime.unixMicros ? a.fireTime.unixMicros < b.fireTime.unixMicros
                                                          : a.id < b.id;
}

// The whole file, or nothing when it is absent; throws when it is there and cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (ec) throw PendingRemindersError(file.string() + ": " + ec.message());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) throw PendingRemindersError(file.string() + ": cannot be read");
    return text.str();
}

std::vector<PendingReminder> ParseFile(const std::filesystem::path& file) {
    std::optional<std::string> text = ReadFile(file);
    if (!text) return {};
    return ParsePendingReminders(*text, file.string());
}

}  // namespace

// ---- app events -----------------------------------------------------------------------------------------

DesktopAppEvents::DesktopAppEvents(engine::Engine& engine, std::filesystem::path file)
    : engine_(engine), file_(std::move(file)) {}

void DesktopAppEvents::Init() {
    // A second Init (a second logger) neither restarts nor delays a finished one.
    if (!initFrame_) initFrame_ = engine_.time.frameCount;
}

bool DesktopAppEvents::IsInitialized() const {
    return initFrame_ && engine_.time.frameCount > *initFrame_;
}

void DesktopAppEvents::LogAppEvent(std::string_view name, const std::optional<EventParams>& parameters) {
    const ordered_json line = {{"time", engine_.clock().Now().ToRoundTrip()},
                               {"name", std::string(name)},
                               {"params", ParamsJson(parameters)}};
    std::ofstream out(file_, std::ios::app);
    out << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out && !failureLogged_) {
        failureLogged_ = true;
        engine_.log().Error("app events: cannot write " + file_.string() + "; later events are lost too");
    }
}

// ---- notifications --------------------------------------------------------------------------------------

DesktopNotifications::DesktopNotifications(engine::Engine& engine, std::filesystem::path file)
    : engine_(engine), file_(std::move(file)) {}

std::vector<PendingReminder> DesktopNotifications::Read() {
    try {
        return ParseFile(file_);
    } catch (const PendingRemindersError& e) {
        engine_.log().Error(std::string("notifications: ") + e.what() + "; its reminders are dropped");
        return {};
    }
}

void DesktopNotifications::Write(const std::vector<PendingReminder>& reminders) {
    // Written beside the file and moved over it, so a reader never sees half a file.
    std::filesystem::path next = file_;
    next += ".new";
    {
        std::ofstream out(next, std::ios::trunc | std::ios::binary);
        out << PendingRemindersJson(reminders);
        out.flush();
        if (!out) {
            engine_.log().Error("notifications: cannot write " + next.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(next, file_, ec);
    if (ec) engine_.log().Error("notifications: cannot replace " + file_.string() + ": " + ec.message());
}

void DesktopNotifications::SendNotification(const Reminder& reminder) {
    std::vector<PendingReminder> pending = Read();
    std::erase_if(pending, [&](const PendingReminder& r) { return r.id == reminder.id; });
    const double delaySeconds = static_cast<double>(reminder.delayMs) / 1000.0;
    pending.push_back(
        {reminder.id, engine_.clock().Now().Plus(delaySeconds), reminder.title, reminder.message});
    Write(pending);
}

void DesktopNotifications::ClearNotifications() {
    std::vector<PendingReminder> pending = Read();
    const int64_t now = engine_.clock().Now().unixMicros;
    if (std::erase_if(pending, [now](const PendingReminder& r) { return r.fireTime.unixMicros <= now; }) > 0)
        Write(pending);
}

// ---- the set and the listing ----------------------------------------------------------------------------

void InstallDesktopServices(engine::Engine& engine, const std::filesystem::path& dataDir) {
    Platform& platform = Platform::Of(engine);
    platform.appEvents = std::make_unique<DesktopAppEvents>(engine, dataDir / kEventsFile);
    platform.localNotifications =
        std::make_unique<DesktopNotifications>(engine, dataDir / kNotificationsFile);
    platform.vibration = std::make_unique<DesktopVibration>(engine.log());
}

std::vector<PendingReminder> ReadPendingReminders(const std::filesystem::path& dataDir) {
    std::vector<PendingReminder> pending = ParseFile(dataDir / kNotificationsFile);
    std::sort(pending.begin(), pending.end(), SoonerThan);
    return pending;
}

int ListNotifications(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    std::vector<PendingReminder> pending;
    try {
        pending = ReadPendingReminders(dataDir);
    } catch (const PendingRemindersError& e) {
        err << "brannock: " << e.what() << "\n";
        return 1;
    }
    for (const PendingReminder& r : pending)
        out << r.fireTime.ToRoundTrip() << "\t" << r.id << "\t" << r.title << "\t" << r.message << "\n";
    out.flush();
    if (!out) {
        err << "brannock: cannot write the list to stdout\n";
        return 1;
    }
    return 0;
}

}  // namespace app
