// What the headless back end's files share: its state, set through
// memory.h and reset whole by MemoryReset.
//   start.cpp    reset, the adapter, the clock, the coprocessor, text
//                output and the process's end
//   present.cpp  the graphics screen open or closed, the drawing observers
//   events.cpp   the heartbeat: key tests counted, the scripted keys typed
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/adapters.h"
#include "platform/system.h"

namespace memory {

struct ScriptedKey {
    std::uint64_t afterTests;
    bool isBreak;
    std::uint8_t character, scan;
};

struct State {
    int adapter = DefaultAdapter;
    TimeOfDay clock{0, 0, 0, 0};
    std::uint16_t coprocessorWord = 0x037F;
    std::vector<ScriptedKey> script; // ordered by afterTests, then as scripted
    std::size_t nextKey = 0;
    std::uint64_t keyTests = 0;
    std::uint64_t keyTestBudget = 0; // 0: none
    std::string output;
    bool graphicsOpen = false;
};
extern State Memory;

} // namespace memory
