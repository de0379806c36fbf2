#pragma once
// Which window keys the stand-in PC's keyboard buffer would receive.
#include <SDL_keycode.h>

namespace pc {

// Shift, Ctrl, Alt (AltGr too), the lock keys and the GUI keys change how
// other keys read; pressed alone they put nothing in the keyboard buffer.
bool isModifierKey(SDL_Keycode key);

}  // namespace pc
