/*
 * Joins two sources of key data: events, from which Handle latches a Back press, and the held
 * state that Report polls, so a frame's events must be handed over before Report.
 */
#include "app/window/KeyInput.h"

namespace window {

void KeyInput::Handle(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return;
    const SDL_Scancode code = e.key.keysym.scancode;
    if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK) backPressed_ = true;
}

void KeyInput::Report(SDL_Window* window, engine::Input& input) {
    const bool focused = window && SDL_GetKeyboardFocus() == window;
    // Without focus the null table makes the keys below read as released, so an arrow cannot stay
    // held.
    const Uint8* keys = focused ? SDL_GetKeyboardState(nullptr) : nullptr;
    const struct {
        engine::Key key;
        SDL_Scancode code;
    } kKeys[] = {{engine::Key::Left, SDL_SCANCODE_LEFT},
                 {engine::Key::Right, SDL_SCANCODE_RIGHT},
                 {engine::Key::Up, SDL_SCANCODE_UP},
                 {engine::Key::Down, SDL_SCANCODE_DOWN}};
    for (const auto& k : kKeys) input.SetKey(k.key, keys && keys[k.code]);
    input.SetKey(engine::Key::Back, keys && (keys[SDL_SCANCODE_ESCAPE] || keys[SDL_SCANCODE_AC_BACK]));
    // A tap that went down and up between two reports polls as released; the latch still delivers
    // it.
    if (backPressed_) input.PressKey(engine::Key::Back);
    backPressed_ = false;
}

}  // namespace window
