#pragma once
// The web page around the demo (web/page.js): its canvas, its console text,
// and what a person does to it: keys, clicks and taps, a dropped or picked
// texture, and a still frame asked for in the address (#t=TICKS).
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// What came since the last call: a texture, now written to `fileName`; a
// file that could be no texture, of which the page has said why in a line
// of its own (the default texture then runs); or nothing.
enum class DroppedTexture { none, placed, refused };
DroppedTexture placeDroppedTexture(const char* fileName);

// How the page asks whether the demo's loader takes a dropped file as it is
// (it then becomes texture.png unchanged; any other picture goes to the
// texture maker): `takes` loads the stream it is given, in silence.
void setTextureTest(bool (*takes)(std::FILE* stream));

// Waits until the next refresh of the virtual VGA has begun and its picture
// has been put on the canvas: from then on the canvas shows video memory as
// it stands now.
void showNextRefresh();

// The elapsed time asked for by a #t=TICKS not asked for before: the one the
// page opened with, then each one typed into its address.
std::optional<std::int64_t> stillFrameTicks();
// Tells the page (and its tests) what it shows: "running", "report", "still".
void setPageState(const char* state);

}  // namespace pc
