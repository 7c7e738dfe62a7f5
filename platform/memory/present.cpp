// The headless back end's screen: TheScreen alone, nothing to present; the
// caller may watch the drawing calls instead.
#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/memory/internal.h"
#include "platform/memory/memory.h"

using memory::Memory;

bool MemoryGraphicsOpen() {
    return Memory.graphicsOpen;
}

void MemorySetPixelHook(PutPixelObserverFn hook) {
    PutPixelObserver = hook;
}
void MemorySetClearHook(ClearDeviceObserverFn hook) {
    ClearDeviceObserver = hook;
}

bool BackendOpenGraphics() {
    Memory.graphicsOpen = true;
    return true;
}

void BackendPixelChanged(int, int) {}
void BackendScreenCleared() {}

void BackendCloseGraphics() {
    Memory.graphicsOpen = false;
}
