#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandPayloads.h"

#include <atomic>
#include <cstdint>

class GfxDeviceClient;
class ShaderPropertySheet;
class ThreadedStreamBuffer;
struct BuiltinShaderValues;

// Commands recorded once and played any number of times. The creator holds one reference and every
// play still in the stream holds another, dropped by the render thread at the list's end command, so
// the creator may let go of a list while a play of it is queued.
//
// Values the recorded programs took from outside the material (global properties, built-ins) are
// patched at each play: the caller's sheet and the device's built-ins of the moment of the call are
// looked up on the calling thread, and the fresh values are written over the recorded ones just before
// the commands are read again.
class ThreadedDisplayList
{
public:
    ThreadedDisplayList(const void* data, int size);
    // Only through Release.
    ~ThreadedDisplayList();
    ThreadedDisplayList(const ThreadedDisplayList&) = delete;
    ThreadedDisplayList& operator=(const ThreadedDisplayList&) = delete;

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the list.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    const uint8_t* GetData() const { return m_Data.data(); }
    int GetSize() const { return static_cast<int>(m_Data.size()); }

    // The lists this one calls: it holds one reference to each for as long as it lives.
    void AdoptCalledLists(dynamic_array<ThreadedDisplayList*>& lists);
    // Takes the places to patch; the given list is left empty.
    void AdoptPatches(GpuProgramPatchList& patches);
    const GpuProgramPatchList& GetPatches() const { return m_Patches; }
    // The client's view of the device the list leaves behind.
    void SetFinalState(bool stagesCaptured, const bool* stageActive, int32_t stencilRefBits);
    bool HasStagesCaptured() const { return m_StagesCaptured; }
    const bool* GetStageActive() const { return m_StageActive; }
    int32_t GetStencilRefBits() const { return m_StencilRefBits; }

    // Plays the list on the client's device with the given properties: queued behind what the client
    // recorded, or run now.
    void Call(GfxDeviceClient& client, const ShaderPropertySheet* properties = nullptr);

    // The fresh values of every patch, in blocks of floats, vectors, matrices, textures and buffers,
    // written into the stream after the call.
    void WritePatchValues(ThreadedStreamBuffer& stream, const ShaderPropertySheet* properties,
                          const BuiltinShaderValues& builtins) const;
    // The render thread's side: reads those blocks and writes them over the recorded bytes; with
    // apply false the blocks are only read past.
    void ReadPatchValues(ThreadedStreamBuffer& stream, bool apply);
    // Without a stream: the fresh values straight over the recorded bytes.
    void PatchInPlace(const ShaderPropertySheet* properties, const BuiltinShaderValues& builtins);

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    dynamic_array<uint8_t> m_Data;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
    GpuProgramPatchList m_Patches;
    bool m_StagesCaptured = false;
    bool m_StageActive[kGfxShaderStageCount] = {};
    int32_t m_StencilRefBits = 0;
};
