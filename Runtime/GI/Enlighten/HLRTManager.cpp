/*
 * Ties the kit's update manager to the engine. The manager creates AtlasedSystems, and each of
 * these, after committing new output, raises flags in its atlas that tell the reader which
 * textures to upload and whether their content is valid. Those atomic flags and the atlas's user
 * count are the state shared between threads.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include "Runtime/GI/Enlighten/GIAtlasTextureSet.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include <new>

AtlasedSystem::~AtlasedSystem()
{
    if (m_Atlas != nullptr)
        m_Atlas->userCount.fetch_sub(2, std::memory_order_acq_rel);
}

void AtlasedSystem::CommitOutput()
{
    Enlighten::SolutionSpace* space = GetSolutionSpace(0);
    // Without new output the flags stay as they are, so an upload that is already pending is not
    // lost.
    if (space == nullptr || !space->HasNewOutput())
        return;
    space->Commit();
    if (m_Atlas == nullptr)
        return;
    for (int32_t kind = 0; kind < Enlighten::kOutputKindCount; ++kind)
    {
        // Relaxed is enough because the release store below publishes this value as well, provided
        // the reader loads the upload flag first, with acquire. A kind that was not written still
        // gets its upload flag, with validity 0.
        m_Atlas->validFlags[kind].store(space->WroteOutput(kind) ? 1 : 0, std::memory_order_relaxed);
        // Released after the pixels: whoever sees the flag sees them.
        m_Atlas->uploadFlags[kind].store(1, std::memory_order_release);
    }
}

Enlighten::UpdateManagerProperties HLRTManager::MakeProperties(Enlighten::IThreadGroup* group, int32_t textureFormat,
                                                               int32_t lightmapsMode)
{
    Enlighten::UpdateManagerProperties properties = {};
    properties.m_IrradianceOutputFormat = GetKitIrradianceFormat(textureFormat);
    properties.m_CubemapOutputFormat = 0;
    properties.m_OutputFormatByteOrder = 1;
    properties.m_SolveType = lightmapsMode == 1 ? 1 : 0;
    properties.m_Reserved24 = 4;
    properties.m_ThreadGroup = group;
    properties.m_WorkerThreadAffinity = ~uint64_t(0);
    return properties;
}

HLRTManager* HLRTManager::Create(int32_t threadCount, int32_t textureFormat, int32_t lightmapsMode)
{
    void* room = GEO_ALLOC(sizeof(HLRTManager), 8, "HLRTManager (properties)");
    if (room == nullptr)
        return nullptr;
    // The thread group is made only after the manager's memory was obtained, so the early return
    // leaves no group behind.
    return new (room) HLRTManager(MakeProperties(HLRTThreadGroup::Create(threadCount), textureFormat, lightmapsMode));
}

void HLRTManager::Destroy(HLRTManager* manager)
{
    if (manager == nullptr)
        return;
    // The order matters: pending commands are finished while the worker still runs, and the worker
    // is stopped before the object it uses is destroyed.
    manager->FlushAndWait();
    manager->StopWorker();
    manager->Release();
}

void HLRTManager::Release()
{
    this->~HLRTManager();
    GEO_FREE(this, "HLRTManager this");
}

Enlighten::BaseSystem* HLRTManager::CreateSystem()
{
    void* room = GEO_ALLOC(sizeof(AtlasedSystem), 8, "AtlasedSystem");
    return room != nullptr ? new (room) AtlasedSystem() : nullptr;
}
