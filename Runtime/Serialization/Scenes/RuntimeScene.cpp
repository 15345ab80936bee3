/*
 * Creates scene records and frees them when their last reference goes; the creator starts with one
 * reference and must balance it with Release.
 */
#include "Runtime/Serialization/Scenes/RuntimeScene.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"

RuntimeScene* RuntimeScene::Create(MemLabelIdentifier label, const core::string& path,
                                   const core::string& sharedAssetsPath, const GUID& guid, int32_t buildIndex)
{
    return PLIMO_NEW(RuntimeScene, label)(label, path, sharedAssetsPath, guid, buildIndex);
}

RuntimeScene::RuntimeScene(MemLabelIdentifier label, const core::string& path,
                           const core::string& sharedAssetsPath, const GUID& guid, int32_t buildIndex)
    : m_Label(label), m_RefCount(1), m_Handle(AllocateInstanceIDValue()), m_Path(path, label),
      m_Name(DeletePathNameExtension(GetLastPathNameComponent(path)), label),
      m_SharedAssetsPath(sharedAssetsPath, label), m_GUID(guid), m_BuildIndex(buildIndex),
      m_LoadState(kNotLoaded), m_LevelManagers{0, 0, 0, 0}, m_CullingMask(uint64_t(1) << 63)
{
    m_Roots.Initialize();
}

RuntimeScene::~RuntimeScene() = default;

void RuntimeScene::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference; acq_rel makes what other owners wrote visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied out first, because m_Label is destroyed with the object.
        const MemLabelIdentifier label = m_Label;
        PLIMO_DELETE(this, label);
    }
}
