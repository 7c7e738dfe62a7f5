// The headless back end's start and end, and the plain services: the
// adapter it presents itself as, the clock, the coprocessor, the text the
// program writes, all as the caller set them.
#include "platform/backend.h"
#include "platform/graphics/driver_file.h"
#include "platform/internal.h"
#include "platform/memory/internal.h"
#include "platform/memory/memory.h"

namespace memory {
State Memory;
} // namespace memory

using memory::Memory;

void MemoryReset() {
    Memory = memory::State{};
    PlatformReset();
}

void MemorySetAdapter(int index) {
    Memory.adapter = index;
}
void MemorySetClock(TimeOfDay time) {
    Memory.clock = time;
}
void MemorySetCoprocessorWord(std::uint16_t word) {
    Memory.coprocessorWord = word;
}
void MemorySetDriverFolder(const std::string& folder) {
    DriverFolder = folder;
}

const std::string& MemoryOutput() {
    return Memory.output;
}

// Nothing to read or hook: everything is set through the functions above.
void BackendStart() {}

int BackendDetectAdapter() {
    return Memory.adapter;
}

void BackendWriteText(std::string_view text) {
    Memory.output += text;
}
void BackendExit(int code) {
    throw MemoryExit{code};
}
TimeOfDay BackendTimeOfDay() {
    return Memory.clock;
}
std::uint16_t BackendCoprocessorWord() {
    return Memory.coprocessorWord;
}
