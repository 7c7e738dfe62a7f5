// Presenting on native Wayland. SDL 2.26 gives a Wayland window no software
// surface of its own, and its fallback draws every frame through OpenGL,
// which without a GPU costs tens of times more than the picture. Instead the
// window's pixels live in two shared-memory buffers of ours, attached to
// SDL's own wl_surface with only the changed rectangles marked as damage.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace sdl {

// True when `window` is a Wayland window and its buffers can be made; the
// reason otherwise in `error`.
bool WaylandBuffersStart(SDL_Window* window, std::string& error);
bool WaylandBuffersActive();

// A buffer of width x height to draw the next frame into, and in `missed`
// the rectangles (window coordinates) that frames shown since it was last
// drawn changed; `whole` when it must be drawn whole (new, or too much
// missed). Null when both buffers are still held by the compositor (draw
// later), or when no buffer can be had: then `error` says why.
SDL_Surface* WaylandBuffersBegin(int width, int height, std::vector<SDL_Rect>& missed, bool& whole,
                                 std::string& error);
// Shows the buffer drawn since WaylandBuffersBegin: `damage` differs from
// the buffer shown before; `changed` is what the other buffer now lacks (or,
// with `whole`, all of it).
void WaylandBuffersShow(const std::vector<SDL_Rect>& damage, const std::vector<SDL_Rect>& changed,
                        bool whole);
// Takes the compositor's answers (buffers released) without waiting.
void WaylandBuffersPoll();
void WaylandBuffersStop();

} // namespace sdl
