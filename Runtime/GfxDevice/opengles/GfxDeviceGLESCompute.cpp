// The OpenGL ES device's compute: programs, their uniforms and constant buffers, compute buffers with
// their hidden counters, images and random-write targets, and dispatches, every GPU write tracked for
// memory barriers.
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeProgramsGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const uint32_t kComputeNoSampler = 0xFFFFFFFFu;
const uint32_t kTextureBufferFormat = 49;
// Each counter takes four bytes, and a counter's slot number is its byte offset divided by four.
const size_t kCounterBufferSize = kCounterSlotCountGLES * 4;
// Bits 31 and 30 of a binding mark a buffer read through a texture view instead of as a storage
// block; the low bits then hold the unit. For example, 0x80000003 means sampled on texture unit 3,
// and 0x40000002 means image unit 2.
const uint32_t kSampledTextureBufferBit = 0x80000000u;
const uint32_t kImageTextureBufferBit = 0x40000000u;
const uint32_t kNoBinding = 0x7FFFFFFFu;
// The binding of a counter that belongs to no storage block.
const uint32_t kCounterOnly = 0xFFFFFFFFu;

bool HasCompute()
{
    return (GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) != 0;
}

// A program handle holds a real pointer to a ComputeProgramGLES. An empty handle gives name 0,
// which callers take as the sign to do nothing, so a program that failed to build can still be
// passed around.
uint32_t ProgramName(ComputeProgramHandle program)
{
    return program.object != nullptr ? static_cast<ComputeProgramGLES*>(program.object)->name : 0;
}

// Unlike a program handle, a constant buffer handle stores an id in its pointer field. It must not
// be dereferenced; it serves as the key into m_Compute.constantBuffers, and 0 stands for no
// buffer.
ComputeBufferID HandleId(const ConstantBufferHandle& handle)
{
    return static_cast<ComputeBufferID>(reinterpret_cast<uintptr_t>(handle.object));
}

uint32_t DataName(const DataBufferGLES* data)
{
    return data != nullptr ? data->GetName() : 0;
}

// Whether a CPU transfer of size bytes at offset stays inside the buffer; reports when it does not.
bool FitsBuffer(const BufferGLES& buffer, size_t offset, size_t size, const char* what)
{
    const size_t total = buffer.GetBufferSize();
    // Comparing against the remaining space avoids computing offset + size, which could wrap
    // around. With a 256-byte buffer, 32 bytes at 240 fail because only 16 remain. The first test
    // must stay in front, or total - offset could itself wrap.
    if (offset <= total && size <= total - offset)
        return true;
    LogReport(kLogModeError, 0, "Compute buffer %s of %zu bytes at %zu does not fit a buffer of %zu bytes",
              what, size, offset, total);
    return false;
}
} // namespace

// Gives a compute buffer the record that holds its write serials, counter slot and texture view,
// and makes it findable by id. Buffers that are not compute buffers, or have no id, get no record,
// which UnregisterComputeBuffer recognises by the null pointer.
void GfxDeviceGLES::RegisterComputeBuffer(BufferGLES& buffer)
{
    const ComputeBufferID id = buffer.GetDesc().computeId;
    if (!buffer.IsCompute() || id == 0)
        return;
    ComputeBufferRecordGLES* record = PLIMO_NEW(ComputeBufferRecordGLES, m_MemLabel)();
    record->buffer = &buffer;
    buffer.SetComputeRecord(record);
    ComputeBufferRecordGLES*& slot = m_Compute.buffers[id];
    // A second buffer under an id takes it over; the first keeps its record until it is deleted.
    slot = record;
}

void GfxDeviceGLES::UnregisterComputeBuffer(BufferGLES& buffer)
{
    ComputeBufferRecordGLES* record = buffer.GetComputeRecord();
    if (record == nullptr)
        return;
    const ComputeBufferID id = buffer.GetDesc().computeId;
    auto it = m_Compute.buffers.find(id);
    // The id may since have been taken over by another buffer. The map entry and the random-write
    // targets are cleared only while they still belong to this record, so deleting the first
    // buffer leaves the second one reachable.
    if (it != m_Compute.buffers.end() && it->second == record)
    {
        m_Compute.buffers.erase(it);
        for (RandomWriteTargetGLES& target : m_Compute.randomWrite)
        {
            if (target.buffer == id)
                target.buffer = 0;
        }
    }
    // The shared counter slots hold raw record pointers, so the slot must be given up before the
    // record is deleted. The count itself is not saved, since the buffer is going away.
    if (record->counterSlot >= 0 && m_Compute.counterOwners[record->counterSlot] == record)
        m_Compute.counterOwners[record->counterSlot] = nullptr;
    // The view's GL texture is deleted while its id is still allocated; freeing the id first would
    // allow it to be handed out again too early.
    if (record->bufferView != 0)
    {
        DeleteTexture(record->bufferView);
        FreeTextureID(record->bufferView);
    }
    buffer.SetComputeRecord(nullptr);
    PLIMO_DELETE(record, m_MemLabel);
}

// Returns an empty handle when compute is unsupported, the code is null or the build gives no GL
// name. On success the handle owns a heap block that DestroyComputeProgram must free.
ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    ComputeProgramHandle handle;
    if (!HasCompute() || code == nullptr)
        return handle;
    // GL wants a terminated text; the code need not carry the terminator.
    const std::string source(reinterpret_cast<const char*>(code), codeSize);
    const uint32_t name = CreateComputeProgramGLES(m_CallLayer, source.c_str());
    if (name == 0)
        return handle;
    ComputeProgramGLES* program = PLIMO_NEW(ComputeProgramGLES, m_MemLabel)();
    program->name = name;
    handle.object = program;
    return handle;
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramGLES* block = static_cast<ComputeProgramGLES*>(program.object);
    if (block == nullptr)
        return;
    DeleteProgram(m_CallLayer, block->name);
    PLIMO_DELETE(block, m_MemLabel);
    // Clearing the caller's handle makes a second destroy through it harmless. Other copies of the
    // handle still point to the freed block and must not be used afterwards.
    program.object = nullptr;
}

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                   ComputeShaderCB* constantBuffers,
                                                   unsigned constantBufferCount, bool preResolved)
{
    const uint32_t name = ProgramName(program);
    if (name == 0)
        return;
    SetProgramState(m_State, m_CallLayer, name, false, 0, 0);
    ResolveComputeProgramResourcesGLES(m_CallLayer, name, kernel, constantBuffers, constantBufferCount,
                                       preResolved);
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param,
                                      size_t byteCount, const void* data)
{
    const uint32_t name = ProgramName(program);
    if (name != 0 && data != nullptr)
        SetComputeUniformGLES(m_CallLayer, name, param, byteCount, data);
}

// Each buffer is kept in the map under a fresh id, and the handle carries just that id. This lets
// UpdateComputeConstantBuffers exchange the pooled buffer behind it without the caller's handle
// changing. Without compute support every handle comes out null.
void GfxDeviceGLES::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                 ConstantBufferHandle* out)
{
    const bool compute = HasCompute();
    for (unsigned i = 0; i < count; ++i)
    {
        out[i].object = nullptr;
        if (!compute)
            continue;
        const ComputeBufferID id = AllocateComputeBufferID();
        m_Compute.constantBuffers[id] =
            GetDataBufferPool().AcquireDataBuffer(sizes[i], kDataBufferConstant, false);
        out[i].object = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers)
{
    for (unsigned i = 0; i < count; ++i)
    {
        auto it = m_Compute.constantBuffers.find(HandleId(buffers[i]));
        if (HandleId(buffers[i]) == 0 || it == m_Compute.constantBuffers.end())
            continue;
        GetDataBufferPool().ReleaseDataBuffer(it->second);
        m_Compute.constantBuffers.erase(it);
        buffers[i].object = nullptr;
    }
}

// For each buffer with a bind point, uploads its part of data when it is dirty and then binds it.
// Sizes, offsets and bind points are parallel arrays indexed like the handles, and a negative bind
// point skips both the upload and the binding.
void GfxDeviceGLES::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers,
                                                 uint32_t dirtyMask, const uint8_t* data,
                                                 const uint32_t* sizes, const uint32_t* offsets,
                                                 const int* bindPoints)
{
    DataBufferPoolGLES& pool = GetDataBufferPool();
    for (unsigned i = 0; i < count; ++i)
    {
        if (bindPoints[i] < 0)
            continue;
        auto it = m_Compute.constantBuffers.find(HandleId(buffers[i]));
        if (it == m_Compute.constantBuffers.end())
            continue;
        // This is a reference into the map, so a replacement taken from the pool below is stored
        // for later calls as well.
        DataBufferGLES*& buffer = it->second;
        // The mask has 32 bits and the index wraps, so buffers 1 and 33 share bit 1 and are
        // uploaded together. Without the wrap, a shift by 32 or more would be undefined.
        if ((dirtyMask & (1u << (i % 32))) != 0)
        {
            // Never overwrite what the GPU may still read: take a fresh buffer instead.
            if (pool.IsInFlight(*buffer))
            {
                pool.ReleaseDataBuffer(buffer);
                buffer = pool.AcquireDataBuffer(sizes[i], kDataBufferConstant, false);
            }
            buffer->Upload(0, sizes[i], data + offsets[i]);
        }
        // A buffer that is not dirty may never have been uploaded. It still needs storage of the
        // full size before it can back a uniform block.
        if (!buffer->HasStorage())
            buffer->EnsureStorage(sizes[i]);
        m_CallLayer.BindUniformBuffer(bindPoints[i], buffer->GetName());
        // Marking the use matters to the next dirty update, which asks the pool whether the GPU
        // may still be reading this buffer.
        buffer->MarkUsed();
    }
}

void GfxDeviceGLES::BindComputeImage(TextureID texture, uint32_t unit)
{
    TextureRecordGLES* record = FindTextureRecord(texture);
    if (record == nullptr)
        return;
    // The barrier is requested against the serial of the previous write, before MarkGpuWritten
    // records the coming one. In the opposite order the request would concern the write that has
    // not happened yet.
    m_Barriers.NeedBarrier(kBarrierShaderImageAccess, record->writeSerial);
    m_Barriers.MarkGpuWritten(record->writeSerial);
    const uint32_t internalFormat = GetFormatDesc(m_CallLayer.Tables(), record->format).internalFormat;
    // Binds mip 0 with all its layers, for writing only. The format comes from the texture's own
    // record, as an image unit needs an explicit sized format.
    m_CallLayer.GL().glBindImageTexture(unit, record->name, 0, GL_TRUE, 0, GL_WRITE_ONLY, internalFormat);
}

// Creates the buffer's texture view at first use and returns the cached one afterwards. The view
// lives under an ordinary texture id, which UnregisterComputeBuffer deletes with the record. Null
// means the driver has no texture buffers or no record could be made.
TextureRecordGLES* GfxDeviceGLES::GetTextureBufferView(ComputeBufferRecordGLES& record)
{
    if (record.bufferView == 0)
    {
        EntryPointsGLES& gl = m_CallLayer.GL();
        if (gl.glTexBufferEXT == nullptr)
            return nullptr;
        record.bufferView = AllocateTextureID();
        TextureRecordGLES* view = FindOrCreateTextureRecord(record.bufferView);
        if (view == nullptr)
            return nullptr;
        view->name = GenTexture(m_CallLayer);
        view->target = GL_TEXTURE_BUFFER;
        view->format = kTextureBufferFormat;
        // glTexBufferEXT works on the texture bound to the active unit, so the new view must be
        // bound first. Going through the state record keeps the cached bindings in step with GL.
        SetTextureState(m_State, m_CallLayer, view->name, GL_TEXTURE_BUFFER, 0, kComputeNoSampler);
        gl.glTexBufferEXT(GL_TEXTURE_BUFFER,
                          GetFormatDesc(m_CallLayer.Tables(), kTextureBufferFormat).internalFormat,
                          DataName(record.buffer->GetDataBuffer()));
    }
    return FindTextureRecord(record.bufferView);
}

// Binds the buffer the way its binding value asks, then requests the barriers that earlier GPU
// writes make necessary. The early returns leave before any storage barrier or write mark, so a
// buffer that could not be bound is not recorded as written.
void GfxDeviceGLES::BindComputeBuffer(ComputeBufferRecordGLES& record, uint32_t binding, bool written)
{
    BufferGLES& buffer = *record.buffer;
    DataBufferGLES* data = buffer.GetDataBuffer();
    if (data == nullptr)
        return;
    // This test must come first: kCounterOnly has all bits set, so it would otherwise pass for a
    // sampled texture buffer. A resource with bind point -1 becomes this value when cast to
    // unsigned.
    if (binding == kCounterOnly)
    {
        // Nothing to bind but the counter.
    }
    else if ((binding & (kSampledTextureBufferBit | kImageTextureBufferBit)) != 0)
    {
        if (!GetGraphicsCaps().gles.hasTextureBuffer)
            return;
        TextureRecordGLES* view = GetTextureBufferView(record);
        if (view == nullptr)
            return;
        if ((binding & kSampledTextureBufferBit) != 0)
        {
            SetTextureState(m_State, m_CallLayer, view->name, GL_TEXTURE_BUFFER,
                            static_cast<int>(binding & 0xFFFF), kComputeNoSampler);
            m_Barriers.NeedBarrier(kBarrierTextureFetch, record.writeSerial);
        }
        else
        {
            m_Barriers.NeedBarrier(kBarrierShaderImageAccess, record.writeSerial);
            m_CallLayer.GL().glBindImageTexture(
                binding & 0x3FFFFFFF, view->name, 0, GL_TRUE, 0, GL_WRITE_ONLY,
                GetFormatDesc(m_CallLayer.Tables(), kTextureBufferFormat).internalFormat);
        }
    }
    else if (binding != kNoBinding && binding < static_cast<uint32_t>(kMaxStorageBufferBindingsGLES))
        m_CallLayer.BindStorageBuffer(static_cast<int>(binding), data->GetName());

    // The barriers are only requested here, and a dispatch issues them through
    // FlushBeforeDispatch. They look at the serial of the last write, so they come before the
    // write mark below. Buffers flagged for indirect arguments also need the command barrier,
    // since GL reads them outside shaders.
    m_Barriers.NeedBarrier(kBarrierShaderStorage, record.writeSerial);
    if ((buffer.GetDesc().flags & kGfxBufferFlagIndirectArgs) != 0)
        m_Barriers.NeedBarrier(kBarrierCommand, record.writeSerial);
    data->MarkUsed();
    if (written)
    {
        m_Barriers.MarkGpuWritten(record.writeSerial);
        data->MarkWritten();
    }
}

// Counters of different buffers share one GL buffer, with the slot chosen by the shader's offset:
// offset 8 means slot 2. A slot has one owner at a time, so binding may first save the present
// owner's count and then load this record's. A negative binding or offset, or one beyond the
// limits, leaves everything unchanged.
void GfxDeviceGLES::BindComputeCounter(ComputeBufferRecordGLES& record, int32_t binding, int32_t offset)
{
    if (binding < 0 || offset < 0 || binding >= kMaxAtomicCounterBindingsGLES ||
        offset / 4 >= kCounterSlotCountGLES)
        return;
    record.counterBinding = binding;
    record.counterOffset = offset;
    DataBufferPoolGLES& pool = GetDataBufferPool();
    // The shared buffer is made when the first counter is bound and lives until
    // ReleaseComputeState.
    if (m_Compute.counterBuffer == nullptr)
        m_Compute.counterBuffer = pool.AcquireDataBuffer(kCounterBufferSize, kDataBufferDeviceInternal, true);
    DataBufferGLES& shared = *m_Compute.counterBuffer;
    const int slot = offset / 4;
    const size_t slotOffset = static_cast<size_t>(slot) * 4;

    ComputeBufferRecordGLES* owner = m_Compute.counterOwners[slot];
    // The old owner's count must be copied out before this record's count overwrites the slot.
    // Setting its counterSlot to -1 makes its own counter buffer the valid copy, from which the
    // next binding reloads it.
    if (owner != nullptr && owner != &record)
    {
        // The slot's owner keeps its count in its own counter buffer until it is bound again.
        m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierAtomicCounter, owner->counterSerial);
        if (DataBufferGLES* own = owner->buffer->GetCounterBuffer())
            own->CopyFrom(shared, slotOffset, 0, 4);
        owner->counterSlot = -1;
        m_Compute.counterOwners[slot] = nullptr;
    }
    // The current count is either in another slot or in the buffer's own counter buffer. Moving
    // from slot 2 to slot 5, for instance, copies bytes 8 to 11 over bytes 20 to 23. The copy runs
    // at once, so its barrier is issued now; when the slot is already ours nothing is copied, and
    // the barrier can wait for the dispatch.
    if (m_Compute.counterOwners[slot] != &record)
    {
        m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierAtomicCounter, record.counterSerial);
        if (record.counterSlot >= 0 && m_Compute.counterOwners[record.counterSlot] == &record)
            shared.CopyFrom(shared, static_cast<size_t>(record.counterSlot) * 4, slotOffset, 4);
        else if (DataBufferGLES* own = record.buffer->GetCounterBuffer())
            shared.CopyFrom(*own, 0, slotOffset, 4);
    }
    else
        m_Barriers.NeedBarrier(kBarrierAtomicCounter, record.counterSerial);
    m_Barriers.MarkGpuWritten(record.counterSerial);
    // The previous slot is given up after its value has been copied, so that a record never owns
    // two slots.
    if (record.counterSlot >= 0 && record.counterSlot != slot &&
        m_Compute.counterOwners[record.counterSlot] == &record)
        m_Compute.counterOwners[record.counterSlot] = nullptr;
    record.counterSlot = slot;
    m_Compute.counterOwners[slot] = &record;
    shared.MarkUsed();
    m_CallLayer.BindAtomicCounterBuffer(binding, shared.GetName());
}

// Handles both halves of a resource, the storage and the hidden counter. An id that is 0 or
// unknown is skipped, leaving whatever was bound there before.
void GfxDeviceGLES::BindComputeResource(ComputeBufferID id, const ComputeShaderResource& resource,
                                        bool written)
{
    ComputeBufferRecordGLES* record = id != 0 ? m_Compute.FindBuffer(id) : nullptr;
    if (record == nullptr)
        return;
    BindComputeBuffer(*record, static_cast<uint32_t>(resource.bindPoint), written);
    BindComputeCounter(*record, resource.counterBinding, resource.counterOffset);
}

void GfxDeviceGLES::BindProgramBuffer(ComputeBufferID buffer, const BufferParameter& parameter)
{
    // The initialisers are positional and must follow the field order of ComputeShaderResource.
    // The conversion lets draw programs share the binding path of compute kernels.
    const ComputeShaderResource resource{parameter.name, parameter.index, parameter.counterBinding,
                                         parameter.counterOffset};
    BindComputeResource(buffer, resource, false);
}

// Binds what the kernel declares to what the caller supplied, paired by index, and stops at the
// shorter list. It must run before the dispatch, because the barriers it requests are flushed
// there.
void GfxDeviceGLES::UpdateComputeResources(const ComputeShaderKernel& kernel)
{
    const ComputeKernelBindings& bindings = kernel.bindings;
    for (size_t i = 0; i < kernel.textures.size() && i < bindings.textureIds.size(); ++i)
    {
        const TextureID texture = bindings.textureIds[i];
        const TextureRecordGLES* record = texture != 0 ? FindTextureRecord(texture) : nullptr;
        if (record == nullptr)
            continue;
        SetTextureState(m_State, m_CallLayer, record->name, record->target,
                        kernel.textures[i].bindPoint & 0xFFFF, kComputeNoSampler);
        m_Barriers.NeedBarrier(kBarrierTextureFetch, record->writeSerial);
    }
    for (size_t i = 0; i < kernel.buffers.size() && i < bindings.buffers.size(); ++i)
        BindComputeResource(bindings.buffers[i], kernel.buffers[i], false);
    for (size_t i = 0; i < kernel.randomWriteTargets.size() && i < bindings.randomWriteTargets.size(); ++i)
    {
        const uint32_t target = bindings.randomWriteTargets[i];
        const ComputeShaderResource& resource = kernel.randomWriteTargets[i];
        // One bit of the target value tells textures from buffers, and the remaining bits are the
        // texture id. Both kinds are bound as written, unlike the read-only buffers above.
        if ((target & kComputeRandomWriteTextureBit) != 0)
            BindComputeImage(target & ~kComputeRandomWriteTextureBit,
                             static_cast<uint32_t>(resource.bindPoint));
        else
            BindComputeResource(target, resource, true);
    }
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z)
{
    const uint32_t name = ProgramName(program);
    if (name == 0)
        return;
    SetProgramState(m_State, m_CallLayer, name, false, 0, 0);
    // Issues the barriers gathered while binding resources. It has to stand directly before the
    // dispatch, or the shader could read data from before an earlier GPU write.
    m_Barriers.FlushBeforeDispatch(m_CallLayer);
    m_CallLayer.DispatchCompute(x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID args,
                                                   uint32_t offset)
{
    const uint32_t name = ProgramName(program);
    const ComputeBufferRecordGLES* record = m_Compute.FindBuffer(args);
    if (name == 0 || record == nullptr || record->buffer->GetDataBuffer() == nullptr)
        return;
    SetProgramState(m_State, m_CallLayer, name, false, 0, 0);
    m_Barriers.FlushBeforeDispatch(m_CallLayer);
    m_CallLayer.DispatchComputeIndirect(record->buffer->GetDataBuffer()->GetName(), offset);
}

intptr_t GfxDeviceGLES::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    const ComputeBufferRecordGLES* record = m_Compute.FindBuffer(buffer);
    return record != nullptr ? DataName(record->buffer->GetDataBuffer()) : 0;
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset)
{
    ComputeBufferRecordGLES* record = m_Compute.FindBuffer(buffer);
    if (record == nullptr || data == nullptr)
        return;
    BufferGLES& target = *record->buffer;
    DataBufferGLES* storage = target.GetDataBuffer();
    // A size of 0 means the whole buffer. The bounds check still applies, so with 256 bytes a zero
    // size at offset 16 is refused.
    if (size == 0)
        size = target.GetBufferSize();
    if (storage == nullptr || !FitsBuffer(target, offset, size, "write"))
        return;
    // Earlier shader writes must be ordered before this upload, or they could land on top of the
    // new data. The barrier is issued immediately because the upload does not wait for a dispatch.
    m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierBufferUpdate, record->writeSerial);
    storage->EnsureStorage(target.GetBufferSize());
    storage->Upload(offset, size, data);
    m_Barriers.MarkBufferUpdatedFromCpu(record->writeSerial);
}

// Copies buffer contents to memory, synchronously. Here a size of 0 reads nothing, in contrast to
// SetComputeBufferData, and on failure dest is left untouched.
void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset)
{
    ComputeBufferRecordGLES* record = m_Compute.FindBuffer(buffer);
    if (record == nullptr || dest == nullptr || size == 0)
        return;
    BufferGLES& source = *record->buffer;
    DataBufferGLES* storage = source.GetDataBuffer();
    if (storage == nullptr || !FitsBuffer(source, offset, size, "read"))
        return;
    // Makes shader writes visible to the mapping; without it the CPU could read old contents.
    m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierBufferUpdate, record->writeSerial);
    const void* mapped = storage->Map(offset, size, GL_MAP_READ_BIT);
    if (mapped == nullptr)
    {
        LogReport(kLogModeError, 0, "Compute buffer read of %zu bytes at %zu: the buffer could not be mapped",
                  size, offset);
        return;
    }
    std::memcpy(dest, mapped, size);
    storage->Unmap();
}

// The count can exist twice: in the buffer's own counter buffer and, while the record owns a slot,
// in the shared buffer. Both are set, so the value holds whichever copy is used next.
void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    ComputeBufferRecordGLES* record = m_Compute.FindBuffer(buffer);
    if (record == nullptr)
        return;
    if (DataBufferGLES* own = record->buffer->GetCounterBuffer())
        own->Upload(0, 4, &value);
    if (record->counterSlot >= 0 && m_Compute.counterOwners[record->counterSlot] == record &&
        m_Compute.counterBuffer != nullptr)
        m_Compute.counterBuffer->Upload(static_cast<size_t>(record->counterSlot) * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset)
{
    ComputeBufferRecordGLES* source = m_Compute.FindBuffer(src);
    ComputeBufferRecordGLES* destination = m_Compute.FindBuffer(dst);
    if (source == nullptr || destination == nullptr || source->buffer->GetCounterBuffer() == nullptr ||
        m_Compute.counterBuffer == nullptr)
        return;
    DataBufferGLES* target = destination->buffer->GetDataBuffer();
    if (target == nullptr || !FitsBuffer(*destination->buffer, dstOffset, 4, "count copy"))
        return;
    // Pending writes to the source, its counter and the destination must all finish before the GPU
    // copy, which runs at once.
    m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierBufferUpdate, source->writeSerial);
    m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierAtomicCounter, source->counterSerial);
    m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierBufferUpdate, destination->writeSerial);
    // While the record owns a slot, shaders count in the shared buffer and the buffer's own copy
    // is out of date. Otherwise the count was saved to the own copy when the slot was taken away.
    const bool ownsSlot = source->counterSlot >= 0 && m_Compute.counterOwners[source->counterSlot] == source;
    if (ownsSlot)
        target->CopyFrom(*m_Compute.counterBuffer, static_cast<size_t>(source->counterSlot) * 4, dstOffset,
                         4);
    else
        target->CopyFrom(*source->buffer->GetCounterBuffer(), 0, dstOffset, 4);
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= kMaxRandomWriteTargetsGLES)
    {
        LogReport(kLogModeWarning, 0, "Random write target index out of bounds");
        return;
    }
    // The highest index bounds the loops that bind and clear targets. After setting targets 0 and
    // 3 they visit 0 to 3, and the empty entries are skipped when binding.
    m_Compute.highestRandomWrite = std::max(m_Compute.highestRandomWrite, index);
    m_Compute.randomWrite[index].texture = texture;
    // A target holds a texture or a buffer, so setting one kind clears the other.
    m_Compute.randomWrite[index].buffer = 0;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (index < 0 || index >= kMaxRandomWriteTargetsGLES)
    {
        LogReport(kLogModeWarning, 0, "Random write target index out of bounds");
        return;
    }
    m_Compute.highestRandomWrite = std::max(m_Compute.highestRandomWrite, index);
    m_Compute.randomWrite[index].buffer = buffer;
    m_Compute.randomWrite[index].texture = 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= m_Compute.highestRandomWrite; ++i)
        m_Compute.randomWrite[i] = RandomWriteTargetGLES();
    m_Compute.highestRandomWrite = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets()
{
    // The highest index is reset only by ClearRandomWriteTargets, so this stays true even when a
    // deleted buffer has emptied its target.
    return m_Compute.highestRandomWrite != -1;
}

// Here the target's index is itself the binding: an image unit for a texture and a storage binding
// for a buffer. Both are recorded as written, so later uses of them ask for barriers.
void GfxDeviceGLES::BindRandomWriteTargetsForDraw()
{
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsRandomWrite) == 0)
        return;
    for (int i = 0; i <= m_Compute.highestRandomWrite; ++i)
    {
        const RandomWriteTargetGLES& target = m_Compute.randomWrite[i];
        if (target.texture != 0)
            BindComputeImage(target.texture, static_cast<uint32_t>(i));
        else if (ComputeBufferRecordGLES* record =
                     target.buffer != 0 ? m_Compute.FindBuffer(target.buffer) : nullptr)
            BindComputeBuffer(*record, static_cast<uint32_t>(i), true);
    }
}

// Also gives 0 when the buffer is known but has no GL storage object behind it.
uint32_t GfxDeviceGLES::FindIndirectArgumentsBuffer(ComputeBufferID id) const
{
    const ComputeBufferRecordGLES* record = id != 0 ? m_Compute.FindBuffer(id) : nullptr;
    return record != nullptr ? DataName(record->buffer->GetDataBuffer()) : 0;
}

// Returns pooled buffers and frees the records. The owner table is cleared as well, since its
// pointers would otherwise refer to deleted records.
void GfxDeviceGLES::ReleaseComputeState()
{
    DataBufferPoolGLES& pool = GetDataBufferPool();
    for (auto& entry : m_Compute.constantBuffers)
        pool.ReleaseDataBuffer(entry.second);
    m_Compute.constantBuffers.clear();
    if (m_Compute.counterBuffer != nullptr)
        pool.ReleaseDataBuffer(m_Compute.counterBuffer);
    m_Compute.counterBuffer = nullptr;
    std::memset(m_Compute.counterOwners, 0, sizeof(m_Compute.counterOwners));
    // Buffers still alive lose their records with the device.
    for (auto& entry : m_Compute.buffers)
    {
        // The buffer outlives its record here. With the pointer cleared, a later
        // UnregisterComputeBuffer returns early instead of freeing the record a second time.
        entry.second->buffer->SetComputeRecord(nullptr);
        PLIMO_DELETE(entry.second, m_MemLabel);
    }
    m_Compute.buffers.clear();
}
