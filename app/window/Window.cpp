#include "app/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/window/AppEvents.h"
#include "app/window/GameWindow.h"
#include "app/window/PointerInput.h"
#include "engine/Ui.h"

namespace window {
namespace {

double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Queues a left click at a reference point as the mouse would send it.
void PushClick(SDL_Window* w, const Letterbox& box, engine::Vec2 point) {
    engine::Vec2 p = box.ToWindow(point);
    Uint32 id = SDL_GetWindowID(w);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = static_cast<Sint32>(std::lround(p.x));
    e.motion.y = static_cast<Sint32>(std::lround(p.y));
    SDL_PushEvent(&e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        e = {};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(std::lround(p.x));
        e.button.y = static_cast<Sint32>(std::lround(p.y));
        SDL_PushEvent(&e);
    }
}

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
    PointerInput pointer;
    AppEvents appEvents;
    auto clicks = o.clicks;
    std::stable_sort(clicks.begin(), clicks.end(), [](auto& a, auto& b) { return a.first < b.first; });
    size_t nextClick = 0;
    size_t urlsOpened = engine.app.openedUrls.size();
    bool quitPushed = false;
    double last = Seconds();
    double deadline = last;
    // The game hears OnQuit before the window goes, whoever ended the run.
    auto finish = [&](int code) {
        engine.SendQuit();
        return code;
    };

    for (;;) {
        // Scripted input joins the event queue so it takes the player's path.
        while (nextClick < clicks.size() && clicks[nextClick].first <= engine.time.time + 1e-9)
            PushClick(win.sdlWindow(), win.box(), clicks[nextClick++].second);

        SDL_Event e;
        double now = Seconds();
        while (SDL_PollEvent(&e)) {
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
        PointerFrame input = pointer.NextFrame(now);
        double updateStart = Seconds();
        engine.input.SetTouches(std::move(input.touches));
        engine.Frame(dt);
        // Presses on the way down, after the frame that saw the UI take the finger.
        for (engine::Vec2 p : input.presses) engine::ui::TapAt(engine, p);
        if (o.stats) o.stats->updateMs.push_back(static_cast<float>((Seconds() - updateStart) * 1000.0));
        if (engine.app.quitRequested) return finish(0);
        if (o.openUrls && o.screenshotPath.empty())
            for (; urlsOpened < engine.app.openedUrls.size(); ++urlsOpened)
                SDL_OpenURL(engine.app.openedUrls[urlsOpened].c_str());

        double renderStart = Seconds();
        win.Render(engine);
        if (o.stats) o.stats->renderMs.push_back(static_cast<float>((Seconds() - renderStart) * 1000.0));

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
        if (o.stats) {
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
            int fps = engine.time.targetFrameRate > 0 ? engine.time.targetFrameRate : 30;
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
