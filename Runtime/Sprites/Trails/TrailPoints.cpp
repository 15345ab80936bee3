/*
 * Creates point buffers and gives a holder its own copy before it changes a shared one, so other
 * holders keep their points unchanged.
 */
#include "Runtime/Sprites/Trails/TrailPoints.h"

#include "Runtime/Core/Memory/MemoryManager.h"

TrailPointBuffer* TrailPointBuffer::Create(MemLabelIdentifier label)
{
    return PLIMO_NEW(TrailPointBuffer, label)(label);
}

TrailPointBuffer* TrailPointBuffer::MakeUnique(TrailPointBuffer*& buffer)
{
    if (buffer->GetRefCount() == 1)
        return buffer;
    TrailPointBuffer* copy = PLIMO_NEW(TrailPointBuffer, buffer->GetMemoryLabel())(*buffer);
    buffer->Release();
    buffer = copy;
    return copy;
}
