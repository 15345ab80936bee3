#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <cstdint>

// The managed float arrays that script filters and PCM readers receive, sized once for the largest
// block the kit delivers so that the mixer thread does not feed the garbage collector every block.
// Each array is used only under its mutex; re-allocation takes the filter mutex, then the PCM mutex.
class ScriptAudioBufferPool
{
public:
    enum
    {
        kPCMArrayLength = 4096
    };

    ScriptAudioBufferPool();
    ~ScriptAudioBufferPool() = default;
    ScriptAudioBufferPool(const ScriptAudioBufferPool&) = delete;
    ScriptAudioBufferPool& operator=(const ScriptAudioBufferPool&) = delete;

    // Sizes both arrays for the running kit anew; nothing while audio is disabled or without a kit.
    void Allocate();
    // The kit's block length times the wider of its output and maximum input layouts.
    static int32_t FilterArrayLength(audiokit::System& system);

    // The cached array when its length is the count, else an array of exactly that length. The caller
    // holds the matching mutex until it is done with the array.
    void* GetFilterArray(int32_t count);
    void* GetPCMArray(int32_t count);
    Mutex& GetFilterMutex() { return m_FilterMutex; }
    Mutex& GetPCMMutex() { return m_PCMMutex; }
    int32_t GetFilterArrayLength() const { return m_FilterArrayLength; }
    int32_t GetPCMArrayLength() const { return m_PCMArrayLength; }

private:
    struct Slot
    {
        ManagedObjectHandle cached;
        // A block of another size: held until a block of yet another size replaces it, so that the
        // array lives while the mixer thread uses it and a repeated odd size allocates only once.
        ManagedObjectHandle odd;
    };
    static void* Get(Slot& slot, int32_t cachedLength, int32_t count);

    Slot m_PCM;
    int32_t m_PCMArrayLength = 0;
    Slot m_Filter;
    int32_t m_FilterArrayLength = 0;
    Mutex m_FilterMutex;
    Mutex m_PCMMutex;
};
