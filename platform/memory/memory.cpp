/*
 * Stands in for a display, keyboard and clock with one in-memory state, so that a program runs the
 * same way each time. The Memory functions set that state up and read it back; the Backend
 * functions are what the running program reaches. BackendTick drives the script: it counts key
 * tests and hands over each scripted key once its count is reached. Text written gathers in a
 * string, and the program's end is thrown to the caller.
 */
#include "platform/memory/memory.h"

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics/driver_file.h"
#include "platform/internal.h"

namespace {

struct ScriptedKey {
    std::uint64_t afterTests;
    bool isBreak;
    std::uint8_t character, scan;
};

struct MemoryState {
    int adapter = DefaultAdapter;
    TimeOfDay clock{0, 0, 0, 0};
    std::uint16_t coprocessorWord = 0x037F;
    std::vector<ScriptedKey> script; // ordered by afterTests, then as scripted
    std::size_t nextKey = 0;
    std::uint64_t keyTests = 0;
    std::uint64_t keyTestBudget = 0; // 0: none
    std::string output;
    bool graphicsOpen = false;
} Memory;

void Script(ScriptedKey key) {
    // The search starts at nextKey, so a key scripted late never lands among those already
    // delivered. upper_bound puts it after equal counts: with 5, 5, 9 waiting, another 5 goes in
    // before the 9.
    const auto at = std::upper_bound(
        Memory.script.begin() + static_cast<std::ptrdiff_t>(Memory.nextKey), Memory.script.end(),
        key.afterTests, [](std::uint64_t n, const ScriptedKey& k) { return n < k.afterTests; });
    Memory.script.insert(at, key);
}

} // namespace

void MemoryReset() {
    // The driver folder and the two drawing observers are kept outside Memory, so this assignment
    // does not touch them.
    Memory = MemoryState{};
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

void MemoryTypeKey(std::uint64_t afterTests, std::uint8_t character, std::uint8_t scan) {
    Script({afterTests, false, character, scan});
}
void MemoryBreakAfter(std::uint64_t afterTests) {
    Script({afterTests, true, 0, 0});
}
std::uint64_t MemoryKeyTests() {
    return Memory.keyTests;
}
void MemorySetKeyTestBudget(std::uint64_t tests) {
    Memory.keyTestBudget = tests;
}

const std::string& MemoryOutput() {
    return Memory.output;
}
bool MemoryGraphicsOpen() {
    return Memory.graphicsOpen;
}

void MemorySetPixelHook(PutPixelObserverFn hook) {
    PutPixelObserver = hook;
}
void MemorySetClearHook(ClearDeviceObserverFn hook) {
    ClearDeviceObserver = hook;
}

// --- the back end ---

// Nothing to read or hook: everything is set through the functions above.
void BackendStart() {}

int BackendDetectAdapter() {
    return Memory.adapter;
}

bool BackendOpenGraphics() {
    Memory.graphicsOpen = true;
    return true;
}

void BackendPixelChanged(int, int) {}
void BackendScreenCleared() {}

void BackendTick() {
    // Checked before counting: with a budget of 3, three tests pass and the fourth throws with
    // keyTests still 3, as would each one after it.
    if (Memory.keyTestBudget != 0 && Memory.keyTests >= Memory.keyTestBudget)
        throw MemoryBudgetSpent{Memory.keyTests};
    // The count before this test, so a key with afterTests 0 arrives on the first tick and one
    // with 2 on the third.
    const std::uint64_t tests = Memory.keyTests++;
    while (Memory.nextKey < Memory.script.size() &&
           Memory.script[Memory.nextKey].afterTests <= tests) {
        // nextKey moves on before the key is delivered, so no entry is delivered twice.
        const ScriptedKey& key = Memory.script[Memory.nextKey++];
        if (key.isBreak)
            SignalBreak();
        else
            PushKey(key.character, key.scan);
    }
}

void BackendCloseGraphics() {
    Memory.graphicsOpen = false;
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
