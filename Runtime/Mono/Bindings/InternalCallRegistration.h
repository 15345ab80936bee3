#pragma once

// The engine's internal calls: every binding's registration, in one pass, before any managed code runs.
void RegisterCoreInternalCalls();

// The keys RegisterCoreInternalCalls adds, in its order.
const char* const* GetCoreInternalCallKeys(int* count);
