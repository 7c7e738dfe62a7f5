// What the web back end asks of the page, implemented in JavaScript
// (library.js, linked into the program): the canvas, the frame clock, the
// page's key events, the text the program writes and the program's end.
#pragma once

#include <cstdint>

extern "C" {

// Gives the canvas the mode's size in pixels.
void scatter_page_open(int width, int height);
// Copies the rectangle (x, y, width, height) of the RGBA picture at `rgba`,
// `stride` pixels wide and `rows` high, into the canvas.
void scatter_page_put(const std::uint8_t* rgba, int stride, int rows, int x, int y, int width,
                      int height);
// Suspends the program until the browser's next animation frame (the page
// paints and handles its events meanwhile), and while the page is hidden.
void scatter_page_wait_frame();
// Suspends the program until scatter_page_now reaches `when`, or a key event
// arrives, whichever comes first, and while the page is hidden.
void scatter_page_wait_until(double when);
// The program's clock in milliseconds: the page's, stopped while it is hidden.
double scatter_page_now();
// Hands every key event that arrived since the last call to scatter_web_key.
void scatter_page_take_keys();
// The text the program writes to its screen, `size` bytes of code page 437.
void scatter_page_text(const char* text, int size);
// Tells the page about the picture being drawn: a line as the renderers print.
void scatter_page_picture(const char* line);
// The program ended with `code`; does not return.
[[noreturn]] void scatter_page_end(int code);

// Called by scatter_page_take_keys for each key event: `usage` is the key's
// USB HID usage id (keyboard page), `modifiers` the WebModifier bits,
// `text` the character it types (a Unicode code point) or 0, and `down` 1
// for a press (auto-repeat included, `repeat` 1) or 0 for a release.
void scatter_web_key(int usage, int modifiers, int text, int down, int repeat);
// The `size` bytes at `text` quoted for a message (see Quoted): the page names
// bad values as the desktop programs do. The result lives until the next call.
const char* scatter_web_quoted(const char* text, int size);
}

// The bits of scatter_web_key's `modifiers`.
enum WebModifier : int {
    WebShift = 1,
    WebCtrl = 2,
    WebLeftAlt = 4,
    WebRightAlt = 8,
    WebMeta = 16,
    WebCapsLock = 32,
    WebNumLock = 64,
};
