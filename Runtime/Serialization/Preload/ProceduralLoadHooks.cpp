/*
 * Keeps one process-wide copy of the hooks and forwards to it after a null check, so loading code
 * may call these functions whether or not hooks are installed.
 */
#include "Runtime/Serialization/Preload/ProceduralLoadHooks.h"

namespace
{
ProceduralLoadHooks s_ProceduralLoadHooks;
} // namespace

void SetProceduralLoadHooks(const ProceduralLoadHooks& hooks)
{
    // Replaces the whole set: a field left null also removes the earlier hook.
    s_ProceduralLoadHooks = hooks;
}

void CountProceduralLoad()
{
    if (s_ProceduralLoadHooks.countLoad != nullptr)
        s_ProceduralLoadHooks.countLoad();
}

bool IsProceduralWorkPending()
{
    return s_ProceduralLoadHooks.isProcessing != nullptr && s_ProceduralLoadHooks.isProcessing();
}

void UpdateProceduralWork(bool stopping)
{
    if (s_ProceduralLoadHooks.update != nullptr)
        s_ProceduralLoadHooks.update(stopping);
}

void WaitForProceduralWork()
{
    if (s_ProceduralLoadHooks.waitForAll != nullptr)
        s_ProceduralLoadHooks.waitForAll();
}
