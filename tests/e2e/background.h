// What the background programs' end-to-end tests share: the clocks a
// background announces for its monitors, a monitor's part of a screenshot,
// the wait for each monitor's picture, and screenshots kept on request.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <thread>

#include "tests/e2e/session.h"

inline void SleepFor(Seconds span) {
    std::this_thread::sleep_for(span);
}

// The background's lines "NAME: clock HH:MM:SS.hh" in `output`, by monitor
// name ("every monitor" for -same); the last line of a name counts.
std::map<std::string, std::string> AnnouncedClocks(const std::string& output);

// Waits until the program announced a clock for every name in `names`; the
// clocks announced by then.
std::map<std::string, std::string>
WaitForClocks(Program& program, const std::vector<std::string>& names, Seconds timeout);

// The renderer's account of the first picture of `clock` on the vga
// adapter, `passes` passes long; made once for each renderer and clock.
const Rendering& RenderingOf(const std::string& renderer, const std::string& clock,
                             int passes = 400);

// The part of `image` at x, y of width x height.
Image Crop(const Image& image, int x, int y, int width, int height);

// Waits until `capture` shows at least `minimum` points of the first
// picture of `rendering` (a rendering of the vga adapter); the program and
// every process of its group are stopped while it is read, so that what is
// read is finished frames. The prefix length found last (-1 for none).
long WaitForGroupPrefix(Program& program, const std::function<Image()>& capture,
                        const Rendering& rendering, long minimum, Seconds timeout);

// Writes `image` as the PNG file NAME.png into the folder that
// SCATTER_BACKGROUND_SHOTS names, when it is set, for a person to look at.
void KeepShot(const Image& image, const std::string& name);

// The drawing processes the program runs now (its children).
int ChildCount(pid_t pid);
