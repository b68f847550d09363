/*
 * Feeds hand-made SDL events to window::AppEvents and checks both the result it returns and the
 * messages that reach the game's components. A small component in a one-object scene writes each
 * message to a log owned by the test, so the order of messages can be compared without opening a
 * window. AppEvents remembers its state from one event to the next, which is why the tests pass a
 * sequence through a single instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/AppEvents.h"

namespace {

// Writes down every application message it hears.
class Listener : public engine::Component {
  public:
    // Borrowed from the test and set as the scene is built. The handlers use it unchecked, so it
    // must be set before the first message arrives.
    std::vector<std::string>* log = nullptr;

  protected:
    void OnFocus(bool f) override { log->push_back(f ? "focus" : "blur"); }
    void OnPause(bool p) override { log->push_back(p ? "pause" : "resume"); }
    void OnQuit() override { log->push_back("quit"); }
    void OnLowMemory() override { log->push_back("low memory"); }
};

// SDL_Event is a union: type tells the reader which member is valid, and window.event then names
// the kind of window change.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST(AppEvents, WindowEventsBecomeApplicationMessagesOncePerChange) {
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    std::vector<std::string> log;
    eng.RegisterScene("S", [&](engine::Scene& s) { s.Create("L").AddComponent<Listener>().log = &log; });
    eng.LoadScene("S");
    eng.Frame(0);

    window::AppEvents events;
    // Seven events give four messages. The second FOCUS_LOST, HIDDEN after MINIMIZED, and RESIZED
    // change nothing and so add nothing to the log.
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED,
                       SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED,
                       SDL_WINDOWEVENT_RESIZED})
        EXPECT_EQ(events.Handle(eng, WindowEvent(what)), window::AppEventResult::None);
    EXPECT_EQ(log, (std::vector<std::string>{"blur", "focus", "pause", "resume"}));
    EXPECT_FALSE(events.minimised());

    // The system's warning reaches the game each time it comes.
    SDL_Event lowMemory{};
    lowMemory.type = SDL_APP_LOWMEMORY;
    log.clear();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(events.Handle(eng, lowMemory), window::AppEventResult::None);
    EXPECT_EQ(log, (std::vector<std::string>{"low memory", "low memory"}));

    EXPECT_EQ(events.Handle(eng, WindowEvent(SDL_WINDOWEVENT_CLOSE)), window::AppEventResult::Quit);
    EXPECT_EQ(log.back(), "quit");
    EXPECT_TRUE(eng.app.quitRequested);
}

TEST(AppEvents, MinimisingStopsTheGame) {
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    window::AppEvents events;
    // No scene is loaded here: the minimised state belongs to AppEvents and does not depend on a
    // listener.
    events.Handle(eng, WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(events.minimised());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(events.Handle(eng, quit), window::AppEventResult::Quit);
}

}  // namespace
