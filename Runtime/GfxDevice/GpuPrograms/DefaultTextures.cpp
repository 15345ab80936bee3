/*
 * Routes default-texture lookups through one replaceable function pointer, atomic so threads can
 * install and ask concurrently.
 */
#include "Runtime/GfxDevice/GpuPrograms/DefaultTextures.h"

#include <atomic>

namespace
{
std::atomic<DefaultTextureIdQuery> g_DefaultTextureIdQuery{nullptr};
}

void SetDefaultTextureIdQuery(DefaultTextureIdQuery query)
{
    g_DefaultTextureIdQuery.store(query, std::memory_order_release);
}

uint32_t GetDefaultTextureIdForDimension(int dimension)
{
    // One load keeps the null test and the call on the same pointer.
    const DefaultTextureIdQuery query = g_DefaultTextureIdQuery.load(std::memory_order_acquire);
    return query != nullptr ? query(dimension) : 0;
}
