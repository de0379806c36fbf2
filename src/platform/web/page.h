#pragma once
// The web page around the demo (web/page.js): its canvas, its console text,
// and what a person does to it: keys, clicks and taps, a dropped or picked
// texture, and a still frame asked for in the address (#t=TICKS).
#include <cstdint>
#include <optional>

namespace pc {

// Whether the page has a canvas at all (not so in node).
bool pageHasCanvas();
// A new picture is kept for the canvas: the page puts the newest one at its
// next animation frame, asking pagePictureRgba (canvas_presenter.cpp) for it.
void offerPagePicture();
// The canvas in front while the display is in graphics mode; the console text otherwise.
void pageShowCanvas(bool shown);

// A key (not a modifier alone), a click or a tap since the last forgetPageInput.
bool pageKeyWaiting();
void forgetPageInput();
// Waits (yielding to the browser) until a key, click, tap or texture comes.
void waitForPageInput();

// The run's console: cleared for a new run; muted output is dropped.
void clearPageConsole();
void mutePageConsole(bool muted);
// Starts the console text on a line of its own, as a refusal needs.
void endPageConsoleLine();

// Writes the texture dropped or picked since the last call to `fileName`;
// false when none came.
bool placeDroppedTexture(const char* fileName);

// Waits until the next refresh of the virtual VGA has begun and its picture
// has been put on the canvas: from then on the canvas shows video memory as
// it stands now.
void showNextRefresh();

// The elapsed time asked for by #t=TICKS, if any.
std::optional<std::int64_t> stillFrameTicks();
// Tells the page (and its tests) what it shows: "running", "report", "still".
void setPageState(const char* state);

}  // namespace pc
