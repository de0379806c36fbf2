#pragma once
// Whether the display behind the window has gone away (the X server ended: a
// closed remote session, a crashed desktop). Xlib's own answer to a broken
// connection is its message and exit() from inside whatever call met it, and
// an exit path that then closes the window waits for the dead server forever.
// Watched, that call returns instead, and every later call fails at once; the
// window presenter ends the run as when the window is closed and never talks
// to the display again.
//
// While the window opens, the display cannot be watched that way yet (SDL's
// connection is not known until the window exists), and a server that goes
// then also faults Mesa's GLX, which reads the replies a broken connection
// never gave. So the opening itself is guarded: where the display goes away
// during it, the opening is abandoned where it stood and reported as such.
// Calls that return from a broken connection can fault later too (SDL's event
// pump reads what the server never sent): every later talk to the display is
// guarded the same way.
#include <SDL.h>
#include <signal.h>

namespace pc {

// Watches the display of `window`, where it is an X11 one.
void watchDisplay(SDL_Window* window);
bool displayLost();

// Runs open(data). True when it ran to its end; false when the display went
// away on the way: whatever it had made is then left as it stood, never to be
// touched again (destroying it would talk to the dead server).
bool openUnlessDisplayLost(void (*open)(void* data), void* data);

// Runs talk(data), once the opening ran to its end. False when the display
// went away and a call in it faulted on what the server never sent: the talk
// ends there, and the display counts as lost.
bool talkUnlessDisplayLost(void (*talk)(void* data), void* data);

// Any talk as a callable.
template <class Talk>
bool talkUnlessDisplayLost(Talk& talk) {
    return talkUnlessDisplayLost([](void* data) { (*static_cast<Talk*>(data))(); }, &talk);
}

// The talks are over (the window closed or never opened): the guard goes.
void endDisplayWatch();

// Writing to the connection of a server that has gone raises SIGPIPE, which
// would end the process before Xlib sees the error: ignored while this lives.
class BrokenPipeIgnored {
public:
    BrokenPipeIgnored();
    ~BrokenPipeIgnored();
    BrokenPipeIgnored(const BrokenPipeIgnored&) = delete;
    BrokenPipeIgnored& operator=(const BrokenPipeIgnored&) = delete;

private:
    struct sigaction saved_ {};
};

}  // namespace pc
