#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Asynchronous operations: each holds one reference to its engine operation, released by its finaliser,
// which the engine runs on the main thread; and the requests of resources and asset bundles.

namespace PlimoEngine
{
// The engine reads the native operation right after the object header.
class AsyncOperation : public YieldInstruction
{
    PLIMO_CLASS(AsyncOperation, YieldInstruction)
public:
    void Finalize() override;
    void InternalDestroy();
    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t value);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool value);

    void* m_Ptr;
};

class ResourceRequest : public AsyncOperation
{
    PLIMO_CLASS(ResourceRequest, AsyncOperation)
public:
    brenic::Ref<PlimoEngine::Object> get_asset();

    brenic::Ref<System::String> m_Path;
    brenic::Ref<System::Type> m_Type;
};

class AssetBundleRequest : public AsyncOperation
{
    PLIMO_CLASS(AssetBundleRequest, AsyncOperation)
public:
    brenic::Ref<PlimoEngine::Object> get_asset();
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Object>>> get_allAssets();
};

// The bundle is answered as an engine object: the interface has no bundle class of its own yet.
class AssetBundleCreateRequest : public AsyncOperation
{
    PLIMO_CLASS(AssetBundleCreateRequest, AsyncOperation)
public:
    brenic::Ref<PlimoEngine::Object> get_assetBundle();
    void DisableCompatibilityChecks();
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
