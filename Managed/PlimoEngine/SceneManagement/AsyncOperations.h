#pragma once

#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Asynchronous operations: resource and asset-bundle requests.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
// The engine reads the native operation right after the object header.
class AsyncOperation : public YieldInstruction
{
    PLIMO_CLASS(AsyncOperation, YieldInstruction)
public:
    void* m_Ptr;
};

class ResourceRequest : public AsyncOperation
{
    PLIMO_CLASS(ResourceRequest, AsyncOperation)
};

class AssetBundleRequest : public AsyncOperation
{
    PLIMO_CLASS(AssetBundleRequest, AsyncOperation)
};

class AssetBundleCreateRequest : public AsyncOperation
{
    PLIMO_CLASS(AssetBundleCreateRequest, AsyncOperation)
};

struct CachedAssetBundle
{
    PLIMO_VALUE_TYPE(CachedAssetBundle)
};

struct CacheIndex
{
    PLIMO_VALUE_TYPE(CacheIndex)
};
} // namespace PlimoEngine
