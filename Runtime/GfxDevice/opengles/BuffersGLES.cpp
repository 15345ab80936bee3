/*
 * Buffer object operations on top of the call layer: creating, filling, mapping, flushing,
 * copying, clearing and deleting. Apart from deletion, an operation first binds the buffer through
 * BindBufferForData, which may redirect it to another slot, and then calls GL through the layer's
 * function table. Binding goes through the layer so that its cache of bound names stays true.
 * Deletion works the other way round: it looks the name up in that cache and unbinds it before GL
 * frees it.
 */
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

namespace
{
// Indexed bindings the layer caches, with how many of each the driver has.
template <typename Getter, typename Binder>
void UnbindIndexed(CallLayerGLES& layer, uint32_t name, int count, Getter get, Binder bind)
{
    // One buffer can sit at several indices, so the scan goes on after a match. Unbinding through
    // the layer updates its cache along with GL.
    for (int index = 0; index < count; ++index)
        if ((layer.*get)(index) == name)
            (layer.*bind)(index, 0);
}
} // namespace

uint32_t BindBufferForData(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    BufferSlotGLES effective = slot;
    // Mali keeps the slot that was asked for. Elsewhere an upload to an index buffer goes through
    // the copy-write or array slot, so the element binding stays as it was and the device state is
    // not marked dirty.
    if (!caps.gles.isMali)
        effective = caps.gles.bufferCopyMethod == kBufferSlotCopyWrite ? kBufferSlotCopyWrite : kBufferSlotArray;
    layer.BindBuffer(effective, name);
    // Callers must pass this target to GL, not the one of the slot they asked for, or the call
    // would reach another buffer.
    return kBufferTargetGLES[effective];
}

uint32_t CreateBufferObject(CallLayerGLES& layer, BufferSlotGLES slot, size_t size, const void* data, uint32_t hint)
{
    GLuint name = 0;
    layer.GL().glGenBuffers(1, &name);
    // glGenBuffers only reserves a name; the first bind makes it a buffer object. Null data
    // allocates the storage with undefined contents.
    const uint32_t target = BindBufferForData(layer, name, slot);
    layer.GL().glBufferData(target, static_cast<GLsizeiptr>(size), data, hint);
    return name;
}

void BufferData(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t size, const void* data,
                uint32_t hint)
{
    const uint32_t target = BindBufferForData(layer, name, slot);
    // This allocates new storage under the same name, so the old contents and size are gone.
    layer.GL().glBufferData(target, static_cast<GLsizeiptr>(size), data, hint);
}

void BufferSubData(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset, size_t size,
                   const void* data)
{
    const uint32_t target = BindBufferForData(layer, name, slot);
    // Writes into the existing storage: offset plus size must not pass the size last given to
    // glBufferData.
    layer.GL().glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

void* MapBufferRange(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset, size_t length,
                     uint32_t access)
{
    const uint32_t target = BindBufferForData(layer, name, slot);
    return layer.GL().glMapBufferRange(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length),
                                       access);
}

void UnmapBuffer(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot)
{
    // Bound again because other work may have taken the slot since the buffer was mapped.
    const uint32_t target = BindBufferForData(layer, name, slot);
    layer.GL().glUnmapBuffer(target);
}

void FlushMappedBufferRange(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset,
                            size_t length)
{
    const uint32_t target = BindBufferForData(layer, name, slot);
    // The offset counts from the start of the mapped range, not of the buffer. With a mapping that
    // begins at byte 256, offset 0 and length 64 flush bytes 256 to 319.
    layer.GL().glFlushMappedBufferRange(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length));
}

void CopyBufferSubData(CallLayerGLES& layer, uint32_t source, uint32_t destination, size_t sourceOffset,
                       size_t destinationOffset, size_t size)
{
    BindBufferForData(layer, destination, kBufferSlotCopyWrite);
    layer.BindBuffer(kBufferSlotCopyRead, source);
    layer.GL().glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(sourceOffset),
                                   static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(size));
}

void ZeroBuffer(CallLayerGLES& layer, uint32_t name, BufferSlotGLES slot, size_t offset, size_t length)
{
    // The old bytes may be discarded because the whole range is overwritten, which spares the
    // driver from preserving them.
    void* data = MapBufferRange(layer, name, slot, offset, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (data != nullptr)
        std::memset(data, 0, length);
    UnmapBuffer(layer, name, slot);
}

void DeleteBufferObject(CallLayerGLES& layer, uint32_t& name)
{
    if (name == 0 || name == kInvalidNameGLES)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool compute = (caps.shaderCapsFlags & kShaderCapsCompute) != 0;
    // GL drops a deleted buffer from the current context's bindings and may hand its name out
    // again. A cache entry left behind would then make the layer skip binding the new buffer.
    if (layer.GetBoundBuffer(kBufferSlotArray) == name)
        layer.BindBuffer(kBufferSlotArray, 0);
    if (layer.GetBoundBuffer(kBufferSlotElementArray) == name)
        layer.BindBuffer(kBufferSlotElementArray, 0);
    if (caps.gles.hasCopyBuffer)
    {
        if (layer.GetBoundBuffer(kBufferSlotCopyRead) == name)
            layer.BindBuffer(kBufferSlotCopyRead, 0);
        if (layer.GetBoundBuffer(kBufferSlotCopyWrite) == name)
            layer.BindBuffer(kBufferSlotCopyWrite, 0);
    }
    if (compute && layer.GetBoundBuffer(kBufferSlotDispatchIndirect) == name)
        layer.BindBuffer(kBufferSlotDispatchIndirect, 0);
    if (caps.gles.hasDrawIndirect && layer.GetBoundBuffer(kBufferSlotDrawIndirect) == name)
        layer.BindBuffer(kBufferSlotDrawIndirect, 0);
    UnbindIndexed(layer, name, kMaxUniformBufferBindingsGLES, &CallLayerGLES::GetBoundUniformBuffer,
                  &CallLayerGLES::BindUniformBuffer);
    UnbindIndexed(layer, name, kMaxTransformFeedbackBindingsGLES, &CallLayerGLES::GetBoundTransformFeedbackBuffer,
                  &CallLayerGLES::BindTransformFeedbackBuffer);
    UnbindIndexed(layer, name, kMaxStorageBufferBindingsGLES, &CallLayerGLES::GetBoundStorageBuffer,
                  &CallLayerGLES::BindStorageBuffer);
    UnbindIndexed(layer, name, kMaxAtomicCounterBindingsGLES, &CallLayerGLES::GetBoundAtomicCounterBuffer,
                  &CallLayerGLES::BindAtomicCounterBuffer);
    layer.GL().glDeleteBuffers(1, &name);
    // Set after the delete, which reads the name through this reference. A second call with the
    // same variable then returns at once.
    name = kInvalidNameGLES;
}
