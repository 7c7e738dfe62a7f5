// The headless back end's keyboard: a script of keystrokes, each typed once
// the heartbeat has counted its number of key tests.
#include <algorithm>

#include "platform/backend.h"
#include "platform/memory/internal.h"
#include "platform/memory/memory.h"

using memory::Memory;

namespace {

void Script(memory::ScriptedKey key) {
    const auto at = std::upper_bound(
        Memory.script.begin() + static_cast<std::ptrdiff_t>(Memory.nextKey), Memory.script.end(),
        key.afterTests,
        [](std::uint64_t n, const memory::ScriptedKey& k) { return n < k.afterTests; });
    Memory.script.insert(at, key);
}

} // namespace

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

// Each key test counts one; the keys scripted for this count are typed
// before it returns, so the test that called it finds them.
void BackendHeartbeat() {
    if (Memory.keyTestBudget != 0 && Memory.keyTests >= Memory.keyTestBudget)
        throw MemoryBudgetSpent{Memory.keyTests};
    const std::uint64_t tests = Memory.keyTests++;
    while (Memory.nextKey < Memory.script.size() &&
           Memory.script[Memory.nextKey].afterTests <= tests) {
        const memory::ScriptedKey& key = Memory.script[Memory.nextKey++];
        if (key.isBreak)
            SignalBreak();
        else
            PushKey(key.character, key.scan);
    }
}
