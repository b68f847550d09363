// The keyboard's Back key (Esc) as the game hears it.
#include <gtest/gtest.h>

#include "app/window/KeyInput.h"

namespace {

// Hand-made SDL key events go into KeyInput through Handle, and Report then passes the outcome to
// engine::Input, where the tests read the Back key. Handle may run several times before one
// Report, which stands for a frame.
SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    // Zeroed first, so the event fields not set below hold no garbage.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(KeyInput, EscAndThePhonesBackKeyArePressesForOneFrame) {
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
        bool pressed;
    } cases[] = {
        {"nothing", {}, false},
        {"Esc down", {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)}, true},
        {"Esc tapped between two frames",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)},
         true},
        {"the back key", {Key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK)}, true},
        {"a held key repeating", {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true)}, false},
        {"Esc let go", {Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)}, false},
        {"another key", {Key(SDL_KEYDOWN, SDL_SCANCODE_Q)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a press left from one cannot satisfy the next.
        window::KeyInput keys;
        engine::Input input;
        for (const SDL_Event& e : c.events) keys.Handle(e);
        // In the tap case the key is already up again here, yet its press must still be reported.
        keys.Report(nullptr, input);
        EXPECT_EQ(input.GetKeyDown(engine::Key::Back), c.pressed);
        EXPECT_FALSE(input.GetKey(engine::Key::Back)) << "without the keyboard's focus nothing is held";
        // The next frame without events: the press is over.
        keys.Report(nullptr, input);
        EXPECT_FALSE(input.GetKeyDown(engine::Key::Back));
    }
}

TEST(KeyInput, APressIsTakenOnce) {
    window::KeyInput keys;
    engine::Input input;
    keys.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    keys.Report(nullptr, input);
    // Taking uses the press up within the same frame, for GetKeyDown as well as for a second take.
    EXPECT_TRUE(input.TakeKeyDown(engine::Key::Back));
    EXPECT_FALSE(input.TakeKeyDown(engine::Key::Back)) << "one press does one thing";
    EXPECT_FALSE(input.GetKeyDown(engine::Key::Back));
}

}  // namespace
