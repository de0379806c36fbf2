#include "platform/window/window_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    SDL_Keycode key;
    bool modifier;
};

const KeyCase kKeyCases[] = {
    {SDLK_LSHIFT, true},  {SDLK_RSHIFT, true},     {SDLK_LCTRL, true},
    {SDLK_RCTRL, true},   {SDLK_LALT, true},       {SDLK_RALT, true},
    {SDLK_MODE, true},    {SDLK_LGUI, true},       {SDLK_RGUI, true},
    {SDLK_CAPSLOCK, true}, {SDLK_NUMLOCKCLEAR, true}, {SDLK_SCROLLLOCK, true},
    {SDLK_x, false},      {SDLK_a, false},         {SDLK_0, false},
    {SDLK_SPACE, false},  {SDLK_RETURN, false},    {SDLK_ESCAPE, false},
    {SDLK_TAB, false},    {SDLK_BACKSPACE, false}, {SDLK_F1, false},
    {SDLK_F12, false},    {SDLK_LEFT, false},      {SDLK_KP_ENTER, false},
    {SDLK_KP_5, false},   {SDLK_INSERT, false},    {SDLK_PAUSE, false},
};

TEST(WindowKeys, ModifiersAloneAreNoKeyAndEverythingElseIs) {
    for (const KeyCase& c : kKeyCases) {
        EXPECT_EQ(pc::isModifierKey(c.key), c.modifier) << SDL_GetKeyName(c.key);
    }
}

}  // namespace
