#include "app/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/window/AppEvents.h"
#include "app/window/Audio.h"
#include "app/window/GameWindow.h"
#include "app/window/KeyInput.h"
#include "app/window/PointerInput.h"
#include "app/window/RenderScale.h"
#include "app/window/WindowIcon.h"
#include "engine/Ui.h"

namespace window {
namespace {

double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Queues the mouse moving to a reference point.
void PushMotion(SDL_Window* w, const Letterbox& box, engine::Vec2 point) {
    engine::Vec2 p = box.ToWindow(point);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = static_cast<Sint32>(std::lround(p.x));
    e.motion.y = static_cast<Sint32>(std::lround(p.y));
    SDL_PushEvent(&e);
}

// Queues the left button going down or up at a reference point.
void PushButton(SDL_Window* w, const Letterbox& box, engine::Vec2 point, bool down) {
    engine::Vec2 p = box.ToWindow(point);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(w);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(p.x));
    e.button.y = static_cast<Sint32>(std::lround(p.y));
    SDL_PushEvent(&e);
}

// Queues a left click at a reference point as the mouse would send it.
void PushClick(SDL_Window* w, const Letterbox& box, engine::Vec2 point) {
    PushMotion(w, box, point);
    PushButton(w, box, point, true);
    PushButton(w, box, point, false);
}

// Queues wheel notches turned with the mouse over a reference point.
void PushWheel(SDL_Window* w, const Letterbox& box, engine::Vec2 point, int notches) {
    PushMotion(w, box, point);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(w);
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

bool IsQuit(const SDL_Event& e) {
    return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

// The drags as far as game time `now` has taken them: each presses, moves a step each frame, releases.
class DragScript {
  public:
    explicit DragScript(std::vector<ScriptedDrag> drags)
        : drags_(std::move(drags)), state_(drags_.size(), 0) {}
    void Push(SDL_Window* w, const Letterbox& box, double now) {
        for (size_t i = 0; i < drags_.size(); ++i) {
            const ScriptedDrag& d = drags_[i];
            if (state_[i] == 2 || now + 1e-9 < d.at) continue;
            if (state_[i] == 0) {
                PushMotion(w, box, d.from);
                PushButton(w, box, d.from, true);
                state_[i] = 1;
                continue;
            }
            const double u = d.seconds > 0 ? (now - d.at) / d.seconds : 1.0;
            if (u + 1e-9 >= 1.0) {
                PushMotion(w, box, d.to);
                PushButton(w, box, d.to, false);
                state_[i] = 2;
            } else {
                PushMotion(w, box, d.from + (d.to - d.from) * static_cast<float>(u));
            }
        }
    }

  private:
    std::vector<ScriptedDrag> drags_;
    std::vector<int> state_;  // 0 waiting, 1 held, 2 done
};

}  // namespace

int RunWindow(engine::Engine& engine, const WindowOptions& o) {
    const double started = Seconds();
    GameWindow win;
    std::string error;
    bool unpaced = o.fixedDt > 0;
    if (!win.Open("Brannock", o.width, o.height, o.vsync && !unpaced, &error)) {
        std::fprintf(stderr, "brannock: %s\n", error.c_str());
        return 1;
    }
    SetGameIcon(win.sdlWindow());
    // The command line's scale holds for the run; otherwise the game's setting, read every frame.
    auto wantedScale = [&] {
        const float asked = o.renderScale ? *o.renderScale : engine.app.renderScale;
        return asked > 0 || !unpaced ? asked : 1.0f;
    };
    float scaleSetting = wantedScale();
    RenderScale scale(scaleSetting);
    win.SetRenderScale(scale.value());
    PointerInput pointer;
    KeyInput keys;
    AppEvents appEvents;
    Audio audio;
    audio.Open(engine.log());
    auto clicks = o.clicks;
    std::stable_sort(clicks.begin(), clicks.end(), [](auto& a, auto& b) { return a.first < b.first; });
    size_t nextClick = 0;
    auto wheels = o.wheels;
    std::stable_sort(wheels.begin(), wheels.end(), [](auto& a, auto& b) { return a.first < b.first; });
    size_t nextWheel = 0;
    DragScript drags(o.drags);
    size_t urlsOpened = engine.app.openedUrls.size();
    bool quitPushed = false;
    double last = Seconds();
    double deadline = last;
    bool ended = false;
    auto beforeQuit = [&] {
        if (!ended && o.beforeQuit) o.beforeQuit(engine);
        ended = true;
    };
    // The game hears OnQuit before the window goes, whoever ended the run.
    auto finish = [&](int code) {
        beforeQuit();
        engine.SendQuit();
        return code;
    };
    const engine::Vec2 centre{engine::kReferenceWidth / 2, engine::kReferenceHeight / 2};

    for (;;) {
        // Scripted input joins the event queue so it takes the player's path.
        while (nextClick < clicks.size() && clicks[nextClick].first <= engine.time.time + 1e-9)
            PushClick(win.sdlWindow(), win.box(), clicks[nextClick++].second);
        while (nextWheel < wheels.size() && wheels[nextWheel].first <= engine.time.time + 1e-9)
            PushWheel(win.sdlWindow(), win.box(), centre, wheels[nextWheel++].second);
        drags.Push(win.sdlWindow(), win.box(), engine.time.time);

        SDL_Event e;
        double now = Seconds();
        while (SDL_PollEvent(&e)) {
            keys.Handle(e);
            if (IsQuit(e)) beforeQuit();
            if (appEvents.Handle(engine, e) == AppEventResult::Quit) return 0;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                pointer.CancelAll();
            pointer.Handle(e, win.box(), win.windowSize(), now);
        }
        if (appEvents.minimised()) {
            // In the background the game runs no frames, as on a phone.
            SDL_WaitEventTimeout(nullptr, 100);
            last = deadline = Seconds();
            continue;
        }

        now = Seconds();
        float dt = unpaced ? o.fixedDt : static_cast<float>(std::min(now - last, 0.1));
        last = now;
        for (const ScriptedPinch& p : o.pinches) {
            const double t = engine.time.time;
            if (t + 1e-9 < p.at || t > p.at + p.seconds + 1e-9 || p.seconds <= 0 || p.factor <= 0) continue;
            // An even spread: the same factor every frame, whole over the pinch's length.
            pointer.Pinch(std::pow(p.factor, static_cast<float>(dt / p.seconds)), centre, now);
        }
        PointerFrame input = pointer.NextFrame(now);
        double updateStart = Seconds();
        engine.input.SetTouches(std::move(input.touches));
        // The wheel over a button or panel is the interface's, not the camera's.
        const bool wheelOverUi = input.scroll != 0 && engine::ui::HitTest(engine, pointer.mousePosition());
        engine.input.SetScroll(wheelOverUi ? 0 : input.scroll);
        keys.Report(win.sdlWindow(), engine.input);
        engine.Frame(dt);
        // Presses on the way down, after the frame that saw the UI take the finger.
        for (engine::Vec2 p : input.presses) engine::ui::TapAt(engine, p);
        if (o.stats) o.stats->updateMs.push_back(static_cast<float>((Seconds() - updateStart) * 1000.0));
        if (o.afterFrame) o.afterFrame(engine);
        if (engine.app.quitRequested) return finish(0);
        if (o.openUrls && o.screenshotPath.empty())
            for (; urlsOpened < engine.app.openedUrls.size(); ++urlsOpened)
                SDL_OpenURL(engine.app.openedUrls[urlsOpened].c_str());

        if (const float wanted = wantedScale(); wanted != scaleSetting) {
            // A new setting starts its own measuring afresh.
            scaleSetting = wanted;
            scale = RenderScale(wanted);
            win.SetRenderScale(scale.value());
        }
        double renderStart = Seconds();
        const double drawCpuStart = ProcessCpuSeconds();
        win.Render(engine);
        if (o.stats) o.stats->renderMs.push_back(static_cast<float>((Seconds() - renderStart) * 1000.0));
        audio.Update(win.lastFrame().audio);

        if (!o.screenshotPath.empty() && engine.time.time + 1e-9 >= o.screenshotAt) {
            PixelImage shot = win.ReadPixels();
            if (!WritePng(o.screenshotPath, shot, &error)) {
                std::fprintf(stderr, "brannock: cannot write %s: %s\n", o.screenshotPath.c_str(),
                             error.c_str());
                return finish(1);
            }
            return finish(0);
        }
        double presentStart = Seconds();
        win.Present();
        // The swap waits for the rasteriser, so the CPU spent since drawing began is the whole picture's.
        const int fps = engine.time.targetFrameRate > 0 ? engine.time.targetFrameRate : 30;
        if (scale.Observe(ProcessCpuSeconds() - drawCpuStart, 1.0 / fps)) win.SetRenderScale(scale.value());
        if (o.stats) {
            o.stats->renderScale.push_back(win.renderScale());
            o.stats->presentMs.push_back(static_cast<float>((Seconds() - presentStart) * 1000.0));
            if (o.stats->frames == 0) o.stats->firstFrameSeconds = Seconds() - started;
            ++o.stats->frames;
        }
        // A scripted close comes after the frame it is due in was shown, as a player's would.
        if (o.quitAt >= 0 && engine.time.time + 1e-9 >= o.quitAt && !quitPushed) {
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            quitPushed = true;
        }

        if (!unpaced) {
            double budget = 1.0 / fps;
            deadline += budget;
            double after = Seconds();
            // After a stall, start counting again rather than rushing to catch up.
            if (deadline < after - budget) deadline = after;
            if (deadline > after) SDL_Delay(static_cast<Uint32>((deadline - after) * 1000.0));
        }
    }
}

}  // namespace window
