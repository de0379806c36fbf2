/*
 * Sorts key codes by a fixed list and keeps no state; a code not listed, even an unknown one,
 * counts as ordinary.
 */
#include "platform/window/window_keys.h"

namespace pc {

bool isModifierKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT: case SDLK_RSHIFT:
        case SDLK_LCTRL: case SDLK_RCTRL:
        case SDLK_LALT: case SDLK_RALT: case SDLK_MODE:
        case SDLK_LGUI: case SDLK_RGUI:
        case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace pc
