#pragma once

// The internal call through which a managed Coroutine's finaliser gives its record back.
void RegisterCoroutineInternalCalls();
