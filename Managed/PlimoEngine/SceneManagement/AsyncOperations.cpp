/*
 * Wraps the engine's asynchronous operations: progress, priority, scene activation and the assets
 * or bundles they produce. State is read from the engine on each call, not held in C++. A resource
 * request differs from the asset bundle ones, as it gets its asset by loading from its stored path
 * and type. When an operation is finalised, its engine side is released first and the base
 * finaliser runs after that.
 */
#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
using PlimoEngine::AsyncOperation;
using PlimoEngine::ResourceRequest;

// The base finaliser is called once on either path: in the handler when the release raises, or at
// the end when it does not. The last call stands outside the try block, so an exception from the
// base finaliser cannot make it run a second time.
void AsyncOperation::Finalize()
{
    // The base finaliser runs whatever the release does; what the release raised goes on afterwards.
    try
    {
        InternalDestroy();
    }
    catch (const brenic::ManagedException&)
    {
        YieldInstruction::Finalize();
        // A bare throw passes on the exception that was caught, unchanged. If the base finaliser
        // above raises as well, this line is not reached and the newer exception goes out instead.
        throw;
    }
    YieldInstruction::Finalize();
}

// Called from Finalize, and also described below under its managed name.
void AsyncOperation::InternalDestroy()
{
    PLIMO_ICALL("PlimoEngine.AsyncOperation::InternalDestroy()", void (*)(System::Object*))(this);
}

bool AsyncOperation::get_isDone()
{
    return PLIMO_ICALL("PlimoEngine.AsyncOperation::get_isDone()", bool (*)(System::Object*))(this);
}

// The float return type in the cast must match the engine function, as a wrong one would read the
// result from the wrong place.
float AsyncOperation::get_progress()
{
    return PLIMO_ICALL("PlimoEngine.AsyncOperation::get_progress()", float (*)(System::Object*))(this);
}

int32_t AsyncOperation::get_priority()
{
    return PLIMO_ICALL("PlimoEngine.AsyncOperation::get_priority()", int32_t(*)(System::Object*))(this);
}

// The value is handed on without a range check or clamping.
void AsyncOperation::set_priority(int32_t value)
{
    PLIMO_ICALL("PlimoEngine.AsyncOperation::set_priority(System.Int32)", void (*)(System::Object*, int32_t))
    (this, value);
}

bool AsyncOperation::get_allowSceneActivation()
{
    return PLIMO_ICALL("PlimoEngine.AsyncOperation::get_allowSceneActivation()",
                       bool (*)(System::Object*))(this);
}

void AsyncOperation::set_allowSceneActivation(bool value)
{
    PLIMO_ICALL("PlimoEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)",
                void (*)(System::Object*, bool))
    (this, value);
}

// Nothing is stored after the load, so every read calls Resources::Load again with the same path
// and type. Callers that need the asset repeatedly can keep the returned reference.
Ref<PlimoEngine::Object> ResourceRequest::get_asset()
{
    return Resources::Load(m_Path, m_Type);
}

Ref<PlimoEngine::Object> PlimoEngine::AssetBundleRequest::get_asset()
{
    return Ref<PlimoEngine::Object>::FromObject(PLIMO_ICALL("PlimoEngine.AssetBundleRequest::get_asset()",
                                                            System::Object * (*)(System::Object*))(this));
}

Ref<brenic::Array<Ref<PlimoEngine::Object>>> PlimoEngine::AssetBundleRequest::get_allAssets()
{
    // Sets up the array class before the engine call that returns such an array; the result of
    // this line is not needed.
    brenic::ClassOf<brenic::Array<Ref<PlimoEngine::Object>>>();
    return Ref<brenic::Array<Ref<PlimoEngine::Object>>>::FromObject(PLIMO_ICALL(
        "PlimoEngine.AssetBundleRequest::get_allAssets()", System::Array * (*)(System::Object*))(this));
}

// The bundle comes back typed as the general engine object, so callers see only that type.
Ref<PlimoEngine::Object> PlimoEngine::AssetBundleCreateRequest::get_assetBundle()
{
    return Ref<PlimoEngine::Object>::FromObject(
        PLIMO_ICALL("PlimoEngine.AssetBundleCreateRequest::get_assetBundle()",
                    System::Object * (*)(System::Object*))(this));
}

void PlimoEngine::AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    PLIMO_ICALL("PlimoEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()",
                void (*)(System::Object*))
    (this);
}

// The m_Ptr field is described along with the methods, so its name here must stay in step with the
// managed field name.
PLIMO_DESCRIBE(AsyncOperation, kPlimoEngineImage, "PlimoEngine", "AsyncOperation")
{
    d.Field("m_Ptr", &AsyncOperation::m_Ptr);
    d.Method("InternalDestroy", &AsyncOperation::InternalDestroy);
    d.Method("get_isDone", &AsyncOperation::get_isDone);
    d.Method("get_progress", &AsyncOperation::get_progress);
    d.Method("get_priority", &AsyncOperation::get_priority);
    d.Method("set_priority", &AsyncOperation::set_priority);
    d.Method("get_allowSceneActivation", &AsyncOperation::get_allowSceneActivation);
    d.Method("set_allowSceneActivation", &AsyncOperation::set_allowSceneActivation);
}

// Both fields feed get_asset: they are the only inputs to its load.
PLIMO_DESCRIBE(ResourceRequest, kPlimoEngineImage, "PlimoEngine", "ResourceRequest")
{
    d.Field("m_Path", &ResourceRequest::m_Path);
    d.Field("m_Type", &ResourceRequest::m_Type);
    d.Method("get_asset", &ResourceRequest::get_asset);
}

PLIMO_DESCRIBE(PlimoEngine::AssetBundleRequest, kPlimoEngineImage, "PlimoEngine", "AssetBundleRequest")
{
    d.Method("get_asset", &PlimoEngine::AssetBundleRequest::get_asset);
    d.Method("get_allAssets", &PlimoEngine::AssetBundleRequest::get_allAssets);
}

// The static type of each member pointer is fully qualified, as this class has no using
// declaration above.
PLIMO_DESCRIBE(PlimoEngine::AssetBundleCreateRequest, kPlimoEngineImage, "PlimoEngine",
               "AssetBundleCreateRequest")
{
    d.Method("get_assetBundle", &PlimoEngine::AssetBundleCreateRequest::get_assetBundle);
    d.Method("DisableCompatibilityChecks",
             &PlimoEngine::AssetBundleCreateRequest::DisableCompatibilityChecks);
}

// Known by name only, like the type after it: neither has fields or methods described.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CachedAssetBundle, kPlimoEngineImage, "PlimoEngine",
                          "CachedAssetBundle")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CacheIndex, kPlimoEngineImage, "PlimoEngine", "CacheIndex")
{
}
