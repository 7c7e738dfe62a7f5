// The end-to-end tests' common fixture: a virtual display, a folder with the
// driver files to start in, and a program started there with a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/session.h"

inline const std::string SessionClock = "13:45:30.25";
inline const Seconds Patience(30); // generous: CI runs every test at once

struct Session {
    TempFolder folder;
    VirtualDisplay display;
    std::unique_ptr<Program> program;
    unsigned long window = 0;

    Session(int width, int height, bool windowManager = false)
        : display(width, height, windowManager) {
        CopyDriverFiles(folder.Path());
    }

    // Starts `path` with the clock fixed and `changes` on top; waits for its window.
    void Start(const std::string& path, const std::vector<std::string>& args,
               Program::Environment changes = {}, const Launch& launch = {}) {
        changes.emplace("DISPLAY", display.Name());
        changes.emplace("SCATTER_CLOCK", SessionClock);
        changes.emplace("SCATTER_PACE", "2000");
        changes.emplace("SCATTER_WINDOW", "640x480");
        changes.emplace("SCATTER_ADAPTER", std::nullopt);
        program = std::make_unique<Program>(path, args, changes, folder.Path(), launch);
        window = WaitForWindow(display, program->Pid(), Patience);
        ASSERT_NE(window, 0u) << "no window; stderr: " << program->Errors();
    }

    long WaitFor(const Rendering& rendering, std::size_t picture, long minimum) {
        return WaitForPrefix(display, *program, window, rendering.maxX, rendering.maxY,
                             rendering.pictures.at(picture), minimum, Patience);
    }
};
