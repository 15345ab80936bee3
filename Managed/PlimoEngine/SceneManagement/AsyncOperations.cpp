#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::AsyncOperation, kPlimoEngineImage, "PlimoEngine", "AsyncOperation")
{
    d.Field("m_Ptr", &PlimoEngine::AsyncOperation::m_Ptr);
}

PLIMO_DESCRIBE(PlimoEngine::ResourceRequest, kPlimoEngineImage, "PlimoEngine", "ResourceRequest")
{
}

PLIMO_DESCRIBE(PlimoEngine::AssetBundleRequest, kPlimoEngineImage, "PlimoEngine", "AssetBundleRequest")
{
}

PLIMO_DESCRIBE(PlimoEngine::AssetBundleCreateRequest, kPlimoEngineImage, "PlimoEngine",
               "AssetBundleCreateRequest")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CachedAssetBundle, kPlimoEngineImage, "PlimoEngine",
                          "CachedAssetBundle")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CacheIndex, kPlimoEngineImage, "PlimoEngine", "CacheIndex")
{
}
