// Whether the display has sent anything since the window's events were last
// taken: a look at the connection without reading it, so that the frames
// that present nothing take the events only when there are some.
#pragma once

struct SDL_Window;

// True when the display connection of `window` has events PumpEvents has not
// taken yet, or is in trouble, or when that cannot be told.
bool InputWaiting(SDL_Window* window);
