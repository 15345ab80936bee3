#pragma once

#include <cstdint>

class AsyncOperation;

// Keeps the crash reporter's context record current: the graphics device's description once it is set
// up, and the build, device and analytics identifiers whenever a play session starts or resumes. Both
// refreshes are registered with the engine's callback lists at runtime initialisation.

void RefreshCrashContextGraphics();
// Session states 1 (started) and 3 (resumed) refresh the identifiers; the id is kept whole, all 64 bits.
void RefreshCrashContextSession(int state, uint64_t sessionId, uint64_t elapsed);

// The platform message step's hook: marks the step processed and completes and releases a pending
// operation when one is held.
void ReleasePendingOperation();
// Hands the hook an operation to complete at the next step (its reference moves to the hook).
void SetPendingCrashReporterOperation(AsyncOperation* operation);
bool WasPendingOperationStepProcessed();
