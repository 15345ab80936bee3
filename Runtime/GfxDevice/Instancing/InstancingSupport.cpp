/*
 * Caches whether the graphics device can instance and owns two memory pools for intermediate
 * renderers. Static registrations tie both to runtime initialisation and cleanup: the pools are
 * created and destroyed there, and the support flag is refreshed whenever the graphicsCapsComputed
 * callbacks run. Before that the flag reads false and the pool getters return null.
 */
#include "Runtime/GfxDevice/Instancing/InstancingSupport.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// A mesh intermediate renderer, and a block of 64 of them.
const int kIntermediateRendererSize = 360;
// 64 times 360 bytes; a change of the renderer size has to be carried over here.
const int kIntermediateRendererBlock = 23040;

bool s_InstancingSupported = false;
MemoryPool* s_InstancedRendererPool = nullptr;
MemoryPool* s_IndirectRendererPool = nullptr;

void CreatePool(MemoryPool*& pool, const char* name)
{
    pool = PLIMO_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, name, kIntermediateRendererSize,
                                                kIntermediateRendererBlock, 16);
}

void DestroyPool(MemoryPool*& pool)
{
    PLIMO_DELETE(pool, kMemPoolAlloc);
    // The getter then returns null after cleanup instead of a dangling pointer.
    pool = nullptr;
}

RegisterRuntimeInitializeAndCleanup
    s_InstancedPoolRegistration([](void*)
                                { CreatePool(s_InstancedRendererPool, "InstancedMeshIntermediateRenderer"); },
                                [](void*) { DestroyPool(s_InstancedRendererPool); }, -1);
RegisterRuntimeInitializeAndCleanup
    s_IndirectPoolRegistration([](void*)
                               { CreatePool(s_IndirectRendererPool, "IndirectMeshIntermediateRenderer"); },
                               [](void*) { DestroyPool(s_IndirectRendererPool); }, -1);
// Registers the refresh rather than running it, so the flag changes only once
// CacheInstancingSupport is called.
RegisterRuntimeInitializeAndCleanup s_SupportRegistration(
    [](void*) { EngineCallbackHub::Get().graphicsCapsComputed.Register(&CacheInstancingSupport); },
    [](void*) { EngineCallbackHub::Get().graphicsCapsComputed.Unregister(&CacheInstancingSupport); });
} // namespace

bool IsInstancingSupported()
{
    return s_InstancingSupported;
}

void CacheInstancingSupport()
{
    s_InstancingSupported = (GetGraphicsCaps().shaderCapsFlags & kShaderCapsInstancing) != 0;
}

MemoryPool* GetInstancedMeshIntermediateRendererPool()
{
    return s_InstancedRendererPool;
}

MemoryPool* GetIndirectMeshIntermediateRendererPool()
{
    return s_IndirectRendererPool;
}
