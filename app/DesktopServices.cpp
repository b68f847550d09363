/*
 * Gives the game its platform services on a desktop. App events and attribution calls are appended
 * to files as one JSON object per line, and reminders are kept in a JSON file that is rewritten
 * whole. The region comes from an option or the environment, and the rewarded video is a countdown
 * on screen or a plain timer. InstallDesktopServices places one of each in the engine's Platform,
 * and the two smaller install functions swap a single service afterwards. The video service goes
 * from Idle to Loading, Ready and Playing, then back to Loading, and tells its buttons whether a
 * video is ready.
 */
#include "app/DesktopServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/Ui.h"
#include "services/Vibration.h"

namespace app {
namespace {

using ordered_json = nlohmann::ordered_json;

// No parameters at all become null and an empty set becomes {}, so the two can be told apart in
// the file.
ordered_json ParamsJson(const std::optional<EventParams>& parameters) {
    if (!parameters) return nullptr;
    ordered_json out = ordered_json::object();
    for (const auto& entry : *parameters) {
        const std::string& key = entry.first;
        // visit passes the value with its real type, so a number is written as a JSON number and
        // not as text.
        std::visit([&out, &key](const auto& v) { out[key] = v; }, entry.second);
    }
    return out;
}

// Equal moments are ordered by id. std::sort does not keep the order of equal elements, so without
// this the listing could change between runs.
bool SoonerThan(const PendingReminder& a, const PendingReminder& b) {
    return a.fireTime.unixMicros != b.fireTime.unixMicros ? a.fireTime.unixMicros < b.fireTime.unixMicros
                                                          : a.id < b.id;
}

// The whole file, or nothing when it is absent; throws when it is there and cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // exists also returns false when the check itself fails, for instance on a directory that
        // may not be searched. Only the error code tells that from a file that is absent.
        if (ec) throw PendingRemindersError(file.string() + ": " + ec.message());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // An empty file sets the fail bit on text, not on in. The test below looks at in alone, so an
    // empty file comes back as an empty string and not as a read error.
    text << in.rdbuf();
    if (!in || in.bad()) throw PendingRemindersError(file.string() + ": cannot be read");
    return text.str();
}

// An absent file means that nothing is pending. The errors of ReadFile are passed on to the
// caller, which decides whether to log them or to stop.
std::vector<PendingReminder> ParseFile(const std::filesystem::path& file) {
    std::optional<std::string> text = ReadFile(file);
    if (!text) return {};
    return ParsePendingReminders(*text, file.string());
}

}  // namespace

// ---- app events -----------------------------------------------------------------------------------------

DesktopAppEvents::DesktopAppEvents(engine::Engine& engine, std::filesystem::path file)
    : engine_(engine), file_(std::move(file)) {}

// Only notes the current frame; IsInitialized does the rest by comparing frame numbers.
void DesktopAppEvents::Init() {
    // A second Init (a second logger) neither restarts nor delays a finished one.
    if (!initFrame_) initFrame_ = engine_.time.frameCount;
}

// False before Init and during the frame of Init, true from the next one. After an Init in frame
// 10 it turns true in frame 11, so callers see a start that takes time.
bool DesktopAppEvents::IsInitialized() const {
    return initFrame_ && engine_.time.frameCount > *initFrame_;
}

// The file is opened and closed again for each event, so lines already written stay there if the
// game ends abruptly.
void DesktopAppEvents::LogAppEvent(std::string_view name, const std::optional<EventParams>& parameters) {
    const ordered_json line = {{"time", engine_.clock().Now().ToRoundTrip()},
                               {"name", std::string(name)},
                               {"params", ParamsJson(parameters)}};
    std::ofstream out(file_, std::ios::app);
    // dump throws on text that is not valid UTF-8 unless told otherwise; replace puts a substitute
    // character in its place and keeps the event. The indent of -1 keeps the object on one line.
    out << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
    // Write errors may only show once the buffer is emptied, so the flush must come before the
    // test.
    out.flush();
    // The flag limits a failing file to one error in the log, where each further event would
    // otherwise add another.
    if (!out && !failureLogged_) {
        failureLogged_ = true;
        engine_.log().Error("app events: cannot write " + file_.string() + "; later events are lost too");
    }
}

// ---- notifications --------------------------------------------------------------------------------------

DesktopNotifications::DesktopNotifications(engine::Engine& engine, std::filesystem::path file)
    : engine_(engine), file_(std::move(file)) {}

// A file that cannot be read or parsed counts as empty. If SendNotification follows, its Write
// replaces that file with the new reminder alone.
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
    // Appends to the file name itself, so the new file lies in the same directory and the rename
    // does not have to cross file systems.
    next += ".new";
    {
        // The inner block ends the life of the stream, so the file is closed before it is renamed.
        std::ofstream out(next, std::ios::trunc | std::ios::binary);
        out << PendingRemindersJson(reminders);
        out.flush();
        // Leaves before the rename, so the earlier list survives a failed write.
        if (!out) {
            engine_.log().Error("notifications: cannot write " + next.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(next, file_, ec);
    if (ec) engine_.log().Error("notifications: cannot replace " + file_.string() + ": " + ec.message());
}

// Reads the whole list, changes it and writes it back. A reminder with the same id is removed
// first, so sending one again moves it to its new time instead of doubling it.
void DesktopNotifications::SendNotification(const Reminder& reminder) {
    std::vector<PendingReminder> pending = Read();
    std::erase_if(pending, [&](const PendingReminder& r) { return r.id == reminder.id; });
    // The delay turns into a moment of the wall clock, which still holds after a restart. A
    // delayMs of 90000 becomes 90.0 seconds from now.
    const double delaySeconds = static_cast<double>(reminder.delayMs) / 1000.0;
    pending.push_back(
        {reminder.id, engine_.clock().Now().Plus(delaySeconds), reminder.title, reminder.message});
    Write(pending);
}

// Drops only the reminders whose moment has come, including one due exactly now. Those still ahead
// stay pending.
void DesktopNotifications::ClearNotifications() {
    std::vector<PendingReminder> pending = Read();
    const int64_t now = engine_.clock().Now().unixMicros;
    // The file is left alone when nothing was due. That also covers a failed Read, whose empty
    // list would otherwise overwrite the file.
    if (std::erase_if(pending, [now](const PendingReminder& r) { return r.fireTime.unixMicros <= now; }) > 0)
        Write(pending);
}

// ---- attribution ----------------------------------------------------------------------------------------

class DesktopAttribution::Instance final : public AttributionInstance {
  public:
    explicit Instance(DesktopAttribution& sdk) : sdk_(sdk) {}
    void Connect() override { sdk_.Append("connect"); }
    void OptIn() override { sdk_.Append("optIn"); }
    void SendEvent(std::string_view name) override { sdk_.Append("sendEvent", name); }
    // The form with a value adds a "value" field to the line; the other one leaves the field out.
    void SendEvent(std::string_view name, std::string_view value) override {
        sdk_.Append("sendEvent", name, value);
    }

  private:
    // Refers back to the service, which keeps its instances in instances_ and so outlives them.
    DesktopAttribution& sdk_;
};

DesktopAttribution::DesktopAttribution(engine::Engine& engine, std::filesystem::path file)
    : engine_(engine), file_(std::move(file)) {}

// A unique_ptr to Instance can only destroy it where the class is complete, as it is at this
// point.
DesktopAttribution::~DesktopAttribution() = default;

AttributionInstance& DesktopAttribution::GetInstance(std::string_view apiKey) {
    // The key picks the instance and goes no further: not to the file, not to the log.
    Append("getInstance");
    // The same key gives the same instance again. Each one lives on the heap behind a unique_ptr,
    // so a reference handed out earlier stays valid when more keys are added.
    auto it = instances_.find(apiKey);
    if (it == instances_.end())
        it = instances_.emplace(std::string(apiKey), std::make_unique<Instance>(*this)).first;
    return *it->second;
}

// Writes one line per call. The optionals keep an empty name apart from none: the first writes
// "name":"", the second no such field.
void DesktopAttribution::Append(std::string_view call, std::optional<std::string_view> name,
                                std::optional<std::string_view> value) {
    ordered_json line = {{"time", engine_.clock().Now().ToRoundTrip()}, {"call", std::string(call)}};
    if (name) line["name"] = std::string(*name);
    if (value) line["value"] = std::string(*value);
    std::ofstream out(file_, std::ios::app);
    // Bad UTF-8 in a name is replaced rather than thrown, as for app events.
    out << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out && !failureLogged_) {
        failureLogged_ = true;
        engine_.log().Error("attribution: cannot write " + file_.string() + "; later calls are lost too");
    }
}

// ---- region ---------------------------------------------------------------------------------------------

std::optional<std::string> RegionCode(std::string_view code) {
    // "gb" gives "GB", while "GBR" fails here on its length and "g1" in the loop below.
    if (code.size() != 2) return std::nullopt;
    std::string out;
    for (char c : code) {
        // Plain ASCII arithmetic instead of toupper, so the result does not depend on the current
        // locale. c is a copy, so the caller's text stays as it is.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        out += c;
    }
    return out;
}

// "en_GB.UTF-8" is cut to "en_GB" and gives "GB"; "sr_RS@latin" gives "RS". "C.UTF-8" has no
// underscore, and the part after it in "es_419" is not two letters, so both give nothing.
std::optional<std::string> LocaleRegion(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    const size_t underscore = locale.find('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    return RegionCode(locale.substr(underscore + 1));
}

DesktopRegion::DesktopRegion(engine::Engine& engine, std::optional<std::string> given)
    : engine_(engine), given_(std::move(given)) {}

// Looks in turn at the given code, the game's own variable and the locale variables. The first
// source that is set decides, even if it yields no region, and the answer is kept for later calls.
std::optional<std::string> DesktopRegion::Region() {
    // answer_ is an optional inside an optional: the outer one says that the search is done, the
    // inner one may be empty for "no region".
    if (answer_) return *answer_;
    if (given_) {
        answer_ = RegionCode(*given_);
    } else if (const char* env = std::getenv(kRegionVariable); env && *env) {
        // A value that is not a region code does not fall through to the locale. A variable set to
        // the empty string counts as not set and does.
        answer_ = RegionCode(env);
        if (!*answer_)
            engine_.log().Debug(std::string(kRegionVariable) +
                                " is not a two-letter region code; the game runs without a region");
    } else {
        std::optional<std::string> fromLocale;
        // The usual POSIX precedence. The first variable with text ends the loop whether or not it
        // names a region: with LC_ALL=C and LANG=en_GB.UTF-8 the answer is none.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (const char* value = std::getenv(name); value && *value) {
                fromLocale = LocaleRegion(value);
                break;
            }
        }
        answer_ = fromLocale;
    }
    return *answer_;
}

// ---- rewarded video -------------------------------------------------------------------------------------

namespace {

// The played video in the window: a screen over the game that counts the seconds down, then offers its close
// button. Closing it, or its going with its scene, hands the result to the stand-in.
class VideoOverlay final : public engine::Component {
  public:
    VideoOverlay() { stepsEveryFrame = true; }

    // Neither pointer is owned. OpenOverlay sets both after the component is added, so the methods
    // here test them for null.
    engine::Text* countdown = nullptr;
    engine::SceneObject* closeButton = nullptr;
    /// Called once: true when the player closed the video after it played, false when it went unfinished.
    std::function<void(bool watched)> onEnd;

    // Does nothing while the button is still hidden, so a video cannot be closed with a reward
    // before it has played.
    void Close() {
        if (!closeButton || !closeButton->activeSelf()) return;
        // Must come before Destroy. It uses up onEnd, so the End(false) from OnDestroy finds
        // nothing left to call.
        End(true);
        engine().Destroy(object());
    }

  protected:
    void OnCreate() override {
        startedAt_ = engine().time.time;
        // The lambda reads the two pointers when it runs and not now, so it sees what OpenOverlay
        // stores in them later.
        engine().scheduler.Invoke(this, static_cast<float>(kRewardedVideoSeconds), [this] {
            if (countdown) countdown->text = "Reward earned!";
            if (closeButton) closeButton->SetActive(true);
        });
    }
    void OnUpdate(float) override {
        const double left = kRewardedVideoSeconds - (engine().time.time - startedAt_);
        // Rounds up, so 4.2 seconds left shows 5 and the count does not reach 0. Once the time is
        // over nothing is written here, and the "Reward earned!" text stays.
        if (countdown && left > 0) countdown->text = std::to_string(static_cast<int>(std::ceil(left)));
    }
    // Covers every end other than the button, such as the scene being unloaded.
    void OnDestroy() override { End(false); }

  private:
    void End(bool watched) {
        if (!onEnd) return;
        // The callback is moved out and the member cleared before the call, so an End reached from
        // inside the callback does nothing. A moved-from function has no defined content, hence
        // the explicit null.
        auto end = std::move(onEnd);
        onEnd = nullptr;
        end(watched);
    }
    double startedAt_ = 0;
};

// The position is relative to the parent. The object is created in the engine, and the reference
// returned is to its text component.
engine::Text& AddLabel(engine::Engine& engine, engine::SceneObject& parent, const char* name, engine::Vec2 at,
                       engine::Vec2 size, std::string text, float fontSize) {
    engine::SceneObject& o = engine.CreateObject(name, &parent);
    o.SetLocalPosition({at.x, at.y, 0});
    auto& label = o.AddComponent<engine::Text>();
    label.size = size;
    label.text = std::move(text);
    label.fontSize = fontSize;
    return label;
}

}  // namespace

// self_ holds a pointer to this object, and delayed callbacks keep only a weak_ptr to it. Once the
// service is destroyed their lock fails and they do nothing, so a pending timer cannot reach a
// dead object.
DesktopRewardedVideo::DesktopRewardedVideo(engine::Engine& engine, RewardedVideoSettings settings)
    : engine_(engine), settings_(settings), self_(std::make_shared<DesktopRewardedVideo*>(this)) {}

DesktopRewardedVideo::~DesktopRewardedVideo() = default;

// Buttons that have been destroyed since Serve are left out, so the result can be shorter than
// served_.
std::vector<RewardedVideoPlacement*> DesktopRewardedVideo::served() const {
    std::vector<RewardedVideoPlacement*> out;
    for (const auto& p : served_)
        if (p) out.push_back(p.get());
    return out;
}

// Builds the list of buttons anew. The listed ones go in first, then the rest found in the engine
// unless withheld; withheld does not affect a button that is also listed. Null entries and repeats
// are skipped.
void DesktopRewardedVideo::Serve(const std::vector<RewardedVideoPlacement*>& listed,
                                 const std::vector<RewardedVideoPlacement*>& withheld) {
    served_.clear();
    auto add = [this](RewardedVideoPlacement* p) {
        if (p && !Serves(*p)) served_.emplace_back(p);
    };
    for (RewardedVideoPlacement* p : listed) add(p);
    for (RewardedVideoPlacement* p : engine_.FindObjectsOfType<RewardedVideoPlacement>(true))
        if (std::find(withheld.begin(), withheld.end(), p) == withheld.end()) add(p);
    engine_.log().Debug("rewarded video: serving " + std::to_string(served_.size()) + " buttons");
    // Only the first call starts a load. Later ones, for instance after a scene change, keep the
    // video that is loading or ready.
    if (state_ == State::Idle) Load();
    // New buttons may not know the current state, so they are told at once, not only at the next
    // change.
    Tell(state_ == State::Ready);
}

// Works only with a video ready and for a button from the last Serve; otherwise it logs and leaves
// the state unchanged.
void DesktopRewardedVideo::Show(RewardedVideoPlacement& placement) {
    if (state_ != State::Ready || !Serves(placement)) {
        engine_.log().Debug("rewarded video: none ready for " + placement.object().name());
        return;
    }
    // Set before the playback starts, so a second Show in the meantime is turned away by the test
    // above.
    state_ = State::Playing;
    engine_.log().Debug("rewarded video: playing for " + placement.object().name());
    // A Ref instead of a plain reference, because the button may be destroyed while the video
    // plays.
    const engine::Ref<RewardedVideoPlacement> watched(&placement);
    if (settings_.playback == VideoPlayback::Overlay) {
        OpenOverlay(watched);
        return;
    }
    std::weak_ptr<DesktopRewardedVideo*> self = self_;
    // Without the overlay the video is only a delay that always ends in Finish; there is no close
    // button to wait for.
    engine_.scheduler.Invoke(nullptr, static_cast<float>(kRewardedVideoSeconds), [self, watched] {
        if (auto s = self.lock()) (*s)->Finish(watched);
    });
}

void DesktopRewardedVideo::OpenOverlay(const engine::Ref<RewardedVideoPlacement>& watched) {
    engine::SceneObject& root = engine_.CreateObject("RewardedVideoOverlay");
    root.AddComponent<engine::Canvas>().sortOrder = 1000;
    engine::SceneObject& screen = engine_.CreateObject("RewardedVideoScreen", &root);
    // The screen sits at the centre of the reference area, so the offsets of the labels and the
    // button below count from there.
    screen.SetLocalPosition({engine::kReferenceWidth * 0.5f, engine::kReferenceHeight * 0.5f, 0});
    auto& backdrop = screen.AddComponent<engine::Image>();
    backdrop.size = backdrop.nativeSize = {engine::kReferenceWidth, engine::kReferenceHeight};
    backdrop.sprite = "video_screen";
    backdrop.color = {0.03f, 0.03f, 0.06f, 0.94f};
    backdrop.raycastTarget = true;  // the game below takes no taps while the video plays
    AddLabel(engine_, screen, "RewardedVideoTitle", {0, -300}, {900, 100}, "Rewarded video", 72);
    AddLabel(engine_, screen, "RewardedVideoInfo", {0, -180}, {900, 80},
             "Your reward comes when the video has played", 36);
    engine::Text& countdown = AddLabel(engine_, screen, "RewardedVideoCountdown", {0, 0}, {600, 220},
                                       std::to_string(static_cast<int>(kRewardedVideoSeconds)), 180);
    engine::SceneObject& close = engine_.CreateObject("RewardedVideoCloseButton", &screen);
    close.SetLocalPosition({0, 300, 0});
    // Hidden until VideoOverlay shows it at the end of the countdown. Its Close method relies on
    // this state.
    close.SetActive(false);
    auto& closeImage = close.AddComponent<engine::Image>();
    closeImage.size = closeImage.nativeSize = {420, 130};
    closeImage.sprite = "button_grey";
    closeImage.color = {0.45f, 0.45f, 0.45f, 1};
    auto& closeButton = close.AddComponent<engine::Button>();
    closeButton.size = {420, 130};
    AddLabel(engine_, close, "RewardedVideoCloseLabel", {0, 0}, {400, 120}, "Close", 52);

    auto& overlay = root.AddComponent<VideoOverlay>();
    overlay.countdown = &countdown;
    overlay.closeButton = &close;
    std::weak_ptr<DesktopRewardedVideo*> self = self_;
    // Exactly one of the two outcomes is reported. Both lead to Load, without which the state
    // would stay at Playing and every later Show would be refused.
    overlay.onEnd = [self, watched](bool done) {
        if (auto s = self.lock()) {
            if (done)
                (*s)->Finish(watched);
            else
                (*s)->Abort();
        }
    };
    // The listener keeps a bare pointer. The button hangs below the root that carries the overlay,
    // so both belong to the same tree of objects.
    VideoOverlay* o = &overlay;
    closeButton.AddListener([o] { o->Close(); });
}

// The reward comes first, then the buttons are switched off and the next video starts loading. If
// the button is gone the reward is skipped, but the rest still runs.
void DesktopRewardedVideo::Finish(const engine::Ref<RewardedVideoPlacement>& watched) {
    if (RewardedVideoPlacement* p = watched.get()) {
        engine_.log().Debug("rewarded video: watched for " + p->object().name());
        if (!p->Rewarded()) engine_.log().Debug("rewarded video: the game granted nothing for it");
    }
    Tell(false);
    Load();
}

void DesktopRewardedVideo::Abort() {
    // Its scene went with it (a scene load, the end of the run): the buttons it knew go too, and the next
    // scene's are told when they are served.
    engine_.log().Debug("rewarded video: gone before its end, no reward");
    Load();
}

// The state changes before the early return. Without a load time it therefore stays Loading for
// good, and Serve neither loads again nor enables a button.
void DesktopRewardedVideo::Load() {
    state_ = State::Loading;
    if (!settings_.loadSeconds) return;  // no video ever becomes ready
    std::weak_ptr<DesktopRewardedVideo*> self = self_;
    engine_.scheduler.Invoke(nullptr, static_cast<float>(*settings_.loadSeconds), [self] {
        if (auto s = self.lock()) (*s)->Loaded();
    });
}

void DesktopRewardedVideo::Loaded() {
    // Set before the buttons are told, so a button that calls Show straight away finds the video
    // ready.
    state_ = State::Ready;
    Tell(true);
}

void DesktopRewardedVideo::Tell(bool ready) {
    for (const auto& ref : served_) {
        RewardedVideoPlacement* p = ref.get();
        if (!p) continue;
        if (ready)
            p->EnableMe();
        else
            p->DisableMe();
    }
}

// Compares addresses, so it asks for this very button and not for one like it.
bool DesktopRewardedVideo::Serves(const RewardedVideoPlacement& placement) const {
    for (const auto& p : served_)
        if (p.get() == &placement) return true;
    return false;
}

// Destroys the service that was there, together with its list of buttons. Call it before a scene
// has its buttons served, as the new one starts with none.
void InstallRewardedVideo(engine::Engine& engine, const RewardedVideoSettings& settings) {
    Platform::Of(engine).rewardedVideo = std::make_unique<DesktopRewardedVideo>(engine, settings);
}

// ---- the set and the listing ----------------------------------------------------------------------------

void InstallDesktopServices(engine::Engine& engine, const std::filesystem::path& dataDir) {
    // The services keep references to the engine, so they must not be used after it is gone.
    Platform& platform = Platform::Of(engine);
    platform.appEvents = std::make_unique<DesktopAppEvents>(engine, dataDir / kEventsFile);
    platform.localNotifications =
        std::make_unique<DesktopNotifications>(engine, dataDir / kNotificationsFile);
    platform.vibration = std::make_unique<DesktopVibration>(engine.log());
    platform.attribution = std::make_unique<DesktopAttribution>(engine, dataDir / kAttributionFile);
    // Without a given code the region is looked up in the environment, at the first request and
    // not here.
    platform.region = std::make_unique<DesktopRegion>(engine, std::nullopt);
    platform.rewardedVideo = std::make_unique<DesktopRewardedVideo>(engine, RewardedVideoSettings{});
}

void InstallRegion(engine::Engine& engine, const std::optional<std::string>& region) {
    // An empty region keeps the service already installed, so the lookup in the environment still
    // applies.
    if (region) Platform::Of(engine).region = std::make_unique<DesktopRegion>(engine, region);
}

// Lets a broken file surface as an exception, where DesktopNotifications::Read logs it and goes on
// with an empty list. It needs no engine.
std::vector<PendingReminder> ReadPendingReminders(const std::filesystem::path& dataDir) {
    std::vector<PendingReminder> pending = ParseFile(dataDir / kNotificationsFile);
    std::sort(pending.begin(), pending.end(), SoonerThan);
    return pending;
}

// The list is read in full before the first line is printed, so a broken file gives an error and
// no partial output.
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
    // Empties the buffer so that a failed write is seen by the test below and turns into exit code
    // 1.
    out.flush();
    if (!out) {
        err << "brannock: cannot write the list to stdout\n";
        return 1;
    }
    return 0;
}

}  // namespace app
