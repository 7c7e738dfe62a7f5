// A headless Wayland desktop for the end-to-end tests: sway with its headless
// back end and the pixman renderer, on a runtime folder and socket of its own,
// screenshots with grim and keys with wtype.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/e2e/session.h"

class HeadlessCompositor {
  public:
    // An output of width x height; the one window fills it (tiled, no border).
    // With `secondWidth`, a second output of that size to the right of it.
    HeadlessCompositor(int width, int height, int secondWidth = 0, int secondHeight = 0);
    ~HeadlessCompositor();
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

    // The environment a client needs: WAYLAND_DISPLAY and XDG_RUNTIME_DIR, and
    // no X display.
    Program::Environment ClientEnvironment() const;
    // Waits until a window of `pid` is mapped; false if none came.
    bool WaitForWindow(pid_t pid, Seconds timeout) const;
    // The output (HEADLESS-1, HEADLESS-2) where the window of `pid` is, or "".
    std::string OutputOf(pid_t pid) const;
    // The whole first output as the compositor shows it.
    Image Capture() const;
    // The whole of the output `name` (HEADLESS-2, ...) as the compositor shows it.
    Image Capture(const std::string& name) const;
    // Runs the compositor command `words` ("create_output", "output
    // HEADLESS-3 disable") through swaymsg.
    void Command(const std::vector<std::string>& words) const;
    // Gives the first output a new size (its one window follows).
    void ResizeOutput(int width, int height) const;
    // Gives every keyboard the compositor configures the XKB layout `layout`
    // ("fr", "us"); the focused client gets the new keymap.
    void SetKeyboardLayout(const std::string& layout) const;
    // Runs wtype with `args` ("q", or "-M ctrl -k Pause -m ctrl") to its end.
    void Type(const std::string& args) const;
    pid_t ServerPid() const { return server_; }

  private:
    std::string Run(const std::vector<std::string>& argv, const std::string& out = "") const;
    TempFolder folder_; // the configuration and screenshots
    std::string runtime_, socket_, ipc_;
    pid_t server_ = -1, keyboard_ = -1;
};
