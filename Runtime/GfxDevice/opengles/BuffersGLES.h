#pragma once

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <cstddef>
#include <cstdint>

// The call layer's buffer operations. Every data operation binds through BindBufferForData, which on
// most GPUs sends every buffer to the one upload slot of the capabilities whatever slot was asked for.

// Binds for a data operation and answers the GL target used.
uint32_t BindBufferForData(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot);

uint32_t CreateBufferObject(CallLayerGLES& layer, BufferSlotGLES slot, size_t size, const void* data, uint32_t hint);
void BufferData(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t size, const void* data,
                uint32_t hint);
void BufferSubData(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset, size_t size,
                   const void* data);
void* MapBufferRange(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset, size_t length,
                     uint32_t access);
void UnmapBuffer(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot);
void FlushMappedBufferRange(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset,
                            size_t length);
void CopyBufferSubData(CallLayerGLES& layer, uint32_t source, uint32_t destination, size_t sourceOffset,
                       size_t destinationOffset, size_t size);
void ZeroBuffer(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset, size_t length);
// Unbinds the name from every cached binding that holds it, deletes it and leaves 0xFFFFFFFF behind;
// 0 and 0xFFFFFFFF are ignored.
void DeleteBufferObject(CallLayerGLES& layer, uint32_t& name);
