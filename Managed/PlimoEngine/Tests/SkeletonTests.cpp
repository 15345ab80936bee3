/*
 * Compares the class metadata of PlimoEngine.dll with a table of the classes and methods the
 * engine asks for by name. kLookups drives two of the tests: the first looks up every row, and the
 * last picks the method rows of seven classes and invokes them with zero or null arguments.
 * Between them, a table of its own checks direct base classes. The tests reach classes through
 * Find and have to allow for a null result when a name is absent.
 */
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ObjectModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// What the engine looks up in "PlimoEngine.dll" when it starts: every class and entry point is there,
// so start-up reports nothing missing; those whose members come later return at once.

namespace
{
// One name the engine asks for. A class with several entry points takes one row per method, so the
// class itself is then looked up once for each of those rows.
struct Lookup
{
    const char* namespaze;
    const char* name;
    const char* method; // null: the class alone
};

// Names have to match the metadata letter for letter, including the backtick and 1 that mark one
// generic parameter in ExposedReference. A method row added for a class in the last test's later
// list is also invoked there and raises the count that test expects; a row with a null method is
// not.
const Lookup kLookups[] = {
    {"PlimoEngine", "_AndroidJNIHelper", nullptr},
    {"PlimoEngine", "AndroidJNIHelper", nullptr},
    {"PlimoEngine", "AnimationCurve", nullptr},
    {"PlimoEngine", "Application", "CallLogCallback"},
    {"PlimoEngine", "Application", "CallLowMemory"},
    {"PlimoEngine", "Application", "InvokeOnBeforeRender"},
    {"PlimoEngine", "AssemblyIsEditorAssembly", nullptr},
    {"PlimoEngine", "AssetBundleCreateRequest", nullptr},
    {"PlimoEngine", "AssetBundleRequest", nullptr},
    {"PlimoEngine", "AsyncOperation", nullptr},
    {"PlimoEngine", "AtomicSafetyHandle", nullptr},
    {"PlimoEngine", "AttributeHelperEngine", "CheckIsEditorScript"},
    {"PlimoEngine", "AttributeHelperEngine", "GetDefaultExecutionOrderFor"},
    {"PlimoEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"},
    {"PlimoEngine", "AttributeHelperEngine", "GetRequiredComponents"},
    {"PlimoEngine", "Behaviour", nullptr},
    {"PlimoEngine", "BitStream", nullptr},
    {"PlimoEngine", "BoneWeight", nullptr},
    {"PlimoEngine", "Bounds", nullptr},
    {"PlimoEngine", "CachedAssetBundle", nullptr},
    {"PlimoEngine", "CacheIndex", nullptr},
    {"PlimoEngine", "Camera", "FireOnPostRender"},
    {"PlimoEngine", "Camera", "FireOnPreCull"},
    {"PlimoEngine", "Camera", "FireOnPreRender"},
    {"PlimoEngine", "ClassLibraryInitializer", "Init"},
    {"PlimoEngine", "Color", nullptr},
    {"PlimoEngine", "Color32", nullptr},
    {"PlimoEngine", "Component", nullptr},
    {"PlimoEngine", "ContextMenu", nullptr},
    {"PlimoEngine", "Coroutine", nullptr},
    {"PlimoEngine", "CullingGroup", "SendEvents"},
    {"PlimoEngine", "CustomRenderTexture", nullptr},
    {"PlimoEngine", "CustomRenderTextureUpdateZone", nullptr},
    {"PlimoEngine", "DefaultExecutionOrder", nullptr},
    {"PlimoEngine", "Display", "FireDisplaysUpdated"},
    {"PlimoEngine", "Display", "RecreateDisplayList"},
    {"PlimoEngine", "ExposedReference`1", nullptr},
    {"PlimoEngine", "FailedToLoadScriptObject", nullptr},
    {"PlimoEngine", "Gradient", nullptr},
    {"PlimoEngine", "GradientAlphaKey", nullptr},
    {"PlimoEngine", "GradientColorKey", nullptr},
    {"PlimoEngine", "Hash128", nullptr},
    {"PlimoEngine", "HelpURLAttribute", nullptr},
    {"PlimoEngine", "HideInInspector", nullptr},
    {"PlimoEngine", "HostData", nullptr},
    {"PlimoEngine", "ImageEffectOpaque", nullptr},
    {"PlimoEngine", "ImageEffectTransformsToLDR", nullptr},
    {"PlimoEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize"},
    {"PlimoEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize"},
    {"PlimoEngine", "Keyframe", nullptr},
    {"PlimoEngine", "LayerMask", nullptr},
    {"PlimoEngine", "LightmapData", nullptr},
    {"PlimoEngine", "LOD", nullptr},
    {"PlimoEngine", "Matrix4x4", nullptr},
    {"PlimoEngine", "MonoBehaviour", nullptr},
    {"PlimoEngine", "NetworkMessageInfo", nullptr},
    {"PlimoEngine", "NetworkPlayer", nullptr},
    {"PlimoEngine", "NetworkViewID", nullptr},
    {"PlimoEngine", "Object", nullptr},
    {"PlimoEngine", "Plane", nullptr},
    {"PlimoEngine", "PreferBinarySerialization", nullptr},
    {"PlimoEngine", "ProceduralPropertyDescription", nullptr},
    {"PlimoEngine", "PropertyName", nullptr},
    {"PlimoEngine", "Quaternion", nullptr},
    {"PlimoEngine", "Rect", nullptr},
    {"PlimoEngine", "RectOffset", nullptr},
    {"PlimoEngine", "RectTransform", "SendReapplyDrivenProperties"},
    {"PlimoEngine", "RenderTexture", nullptr},
    {"PlimoEngine", "Resolution", nullptr},
    {"PlimoEngine", "ResourceRequest", nullptr},
    {"PlimoEngine", "RPC", nullptr},
    {"PlimoEngine", "ScriptableObject", nullptr},
    {"PlimoEngine", "SendMouseEvents", "DoSendMouseEvents"},
    {"PlimoEngine", "SendMouseEvents", "SetMouseMoved"},
    {"PlimoEngine", "SerializeField", nullptr},
    {"PlimoEngine", "SerializePrivateVariables", nullptr},
    {"PlimoEngine", "SetupCoroutine", "InvokeMember"},
    {"PlimoEngine", "SetupCoroutine", "InvokeMoveNext"},
    {"PlimoEngine", "StackTraceUtility", "ExtractStackTrace"},
    {"PlimoEngine", "StackTraceUtility", "PostprocessStacktrace"},
    {"PlimoEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal"},
    {"PlimoEngine", "StackTraceUtility", "SetProjectFolder"},
    {"PlimoEngine", "Texture", nullptr},
    {"PlimoEngine", "TrackedReference", nullptr},
    {"PlimoEngine", "UnhandledExceptionHandler", "RegisterUECatcher"},
    {"PlimoEngine", "PlimoException", nullptr},
    {"PlimoEngine", "PlimoSynchronizationContext", "ExecuteTasks"},
    {"PlimoEngine", "PlimoSynchronizationContext", "InitializeSynchronizationContext"},
    {"PlimoEngine", "Vector2", nullptr},
    {"PlimoEngine", "Vector3", nullptr},
    {"PlimoEngine", "Vector4", nullptr},
    {"PlimoEngine", "WaitForEndOfFrame", nullptr},
    {"PlimoEngine", "WaitForFixedUpdate", nullptr},
    {"PlimoEngine", "WaitForSeconds", nullptr},
    {"PlimoEngine", "YieldInstruction", nullptr},
    {"PlimoEngine.Collections", "Allocator", nullptr},
    {"PlimoEngine.Collections", "DeallocateOnJobCompletionAttribute", nullptr},
    {"PlimoEngine.Collections", "NativeContainerAttribute", nullptr},
    {"PlimoEngine.Collections", "NativeContainerSupportsAtomicWriteAttribute", nullptr},
    {"PlimoEngine.Collections", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", nullptr},
    {"PlimoEngine.Collections", "ReadOnlyAttribute", nullptr},
    {"PlimoEngine.Collections", "ReadWriteAttribute", nullptr},
    {"PlimoEngine.Collections", "WriteOnlyAttribute", nullptr},
    {"PlimoEngine.CSSLayout", "Native", "CSSNodeMeasureInvoke"},
    {"PlimoEngine.Events", "PlimoEventBase", nullptr},
    {"PlimoEngine.Experimental.Rendering", "CullingParameters", nullptr},
    {"PlimoEngine.Experimental.Rendering", "CullResults", nullptr},
    {"PlimoEngine.Experimental.Rendering", "DrawShadowsSettings", nullptr},
    {"PlimoEngine.Experimental.Rendering", "RenderPipelineManager", "CleanupRenderPipeline"},
    {"PlimoEngine.Experimental.Rendering", "RenderPipelineManager", "DoRenderLoop_Internal"},
    {"PlimoEngine.Experimental.Rendering", "ShadowSplitData", nullptr},
    {"PlimoEngine.Experimental.Rendering", "VisibleLight", nullptr},
    {"PlimoEngine.Experimental.Rendering", "VisibleReflectionProbe", nullptr},
    {"PlimoEngine.iOS", "LocalNotification", nullptr},
    {"PlimoEngine.iOS", "OnDemandResourcesRequest", nullptr},
    {"PlimoEngine.iOS", "RemoteNotification", nullptr},
    {"PlimoEngine.Networking.PlayerConnection", "PlayerConnection", "ConnectedCallbackInternal"},
    {"PlimoEngine.Networking.PlayerConnection", "PlayerConnection", "DisconnectedCallback"},
    {"PlimoEngine.Networking.PlayerConnection", "PlayerConnection", "MessageCallbackInternal"},
    {"PlimoEngine.Playables", "Playable", nullptr},
    {"PlimoEngine.Playables", "PlayableAsset", "Internal_CreatePlayable"},
    {"PlimoEngine.Playables", "PlayableAsset", "Internal_GetPlayableAssetDuration"},
    {"PlimoEngine.Playables", "PlayableBehaviour", nullptr},
    {"PlimoEngine.Playables", "PlayableGraph", nullptr},
    {"PlimoEngine.Playables", "PlayableHandle", nullptr},
    {"PlimoEngine.Playables", "PlayableOutput", nullptr},
    {"PlimoEngine.Playables", "PlayableOutputHandle", nullptr},
    {"PlimoEngine.Playables", "ScriptPlayableOutput", nullptr},
    {"PlimoEngine.Profiling", "CustomSampler", nullptr},
    {"PlimoEngine.Profiling", "Recorder", nullptr},
    {"PlimoEngine.Profiling", "Sampler", nullptr},
    {"PlimoEngine.Rendering", "CommandBuffer", nullptr},
    {"PlimoEngine.Rendering", "GraphicsDeviceType", nullptr},
    {"PlimoEngine.Rendering", "ReflectionProbeBlendInfo", nullptr},
    {"PlimoEngine.Rendering", "SphericalHarmonicsL2", nullptr},
    {"PlimoEngine.SceneManagement", "SceneManager", "Internal_ActiveSceneChanged"},
    {"PlimoEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded"},
    {"PlimoEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded"},
    {"PlimoEngine.Serialization", "FormerlySerializedAsAttribute", nullptr},
    {"PlimoEngine.U2D", "SpriteAtlasManager", "RequestAtlas"},
};

// Asks for classes of PlimoEngine.dll only. A base from elsewhere, such as Exception in System, is
// reached through the parent pointer of a class found here.
brenic::ClassRecord* Find(const char* namespaze, const char* name)
{
    return brenic::FindClass(brenic::FindImage("PlimoEngine.dll"), namespaze, name);
}
} // namespace

TEST(PlimoEngineSkeleton, EveryClassAndEntryPointTheEngineLooksUpIsThere)
{
    // Checked first and fatal: if the name led to another image or to none, the lookups below
    // would say nothing about this one.
    ASSERT_EQ(brenic::FindImage("PlimoEngine.dll"), &kPlimoEngineImage);
    for (const Lookup& lookup : kLookups)
    {
        // A failure in Camera's FireOnPreCull row is reported under
        // PlimoEngine.Camera::FireOnPreCull; a row without a method ends after the class name. The
        // null checks are needed because a std::string cannot be built from or extended by a null
        // pointer.
        const std::string what = std::string(lookup.namespaze) + "." + lookup.name +
                                 (lookup.method ? "::" : "") + (lookup.method ? lookup.method : "");
        SCOPED_TRACE(what);
        brenic::ClassRecord* klass = Find(lookup.namespaze, lookup.name);
        // A class that is not found ends the whole test here, since klass is passed on to
        // FindMethod. An absent method fails only an EXPECT, so the loop goes on and reports the
        // others as well.
        ASSERT_NE(klass, nullptr);
        if (lookup.method != nullptr)
        {
            // The table holds names and no parameter counts, so -1 is passed in place of a count.
            EXPECT_NE(brenic::FindMethod(klass, lookup.method, -1), nullptr);
        }
    }
}

TEST(PlimoEngineSkeleton, ClassesHaveTheirRealBases)
{
    // Each row is one direct step, so a longer chain takes several: CustomRenderTexture to
    // RenderTexture, RenderTexture to Texture, Texture to Object. A base such as Transform has no
    // row in kLookups and is checked here only by its name.
    const struct
    {
        const char* namespaze;
        const char* name;
        const char* baseNamespace;
        const char* baseName;
    } bases[] = {
        {"PlimoEngine", "RenderTexture", "PlimoEngine", "Texture"},
        {"PlimoEngine", "Texture", "PlimoEngine", "Object"},
        {"PlimoEngine", "CustomRenderTexture", "PlimoEngine", "RenderTexture"},
        {"PlimoEngine", "Camera", "PlimoEngine", "Behaviour"},
        {"PlimoEngine", "MonoBehaviour", "PlimoEngine", "Behaviour"},
        {"PlimoEngine", "Behaviour", "PlimoEngine", "Component"},
        {"PlimoEngine", "Component", "PlimoEngine", "Object"},
        {"PlimoEngine", "RectTransform", "PlimoEngine", "Transform"},
        {"PlimoEngine", "ResourceRequest", "PlimoEngine", "AsyncOperation"},
        {"PlimoEngine", "AsyncOperation", "PlimoEngine", "YieldInstruction"},
        {"PlimoEngine.iOS", "OnDemandResourcesRequest", "PlimoEngine", "AsyncOperation"},
        {"PlimoEngine.Playables", "PlayableAsset", "PlimoEngine", "ScriptableObject"},
        {"PlimoEngine.Profiling", "CustomSampler", "PlimoEngine.Profiling", "Sampler"},
        {"PlimoEngine", "PlimoException", "System", "Exception"},
    };
    for (const auto& b : bases)
    {
        SCOPED_TRACE(b.name);
        brenic::ClassRecord* klass = Find(b.namespaze, b.name);
        ASSERT_NE(klass, nullptr);
        // Guards the two lines below, which read through parent; a class without a base would have
        // none to read.
        ASSERT_NE(klass->parent, nullptr);
        // Bases are compared by name and not by class record, which also covers a base outside
        // this image, as with PlimoException and System.Exception.
        EXPECT_STREQ(klass->parent->namespaze, b.baseNamespace);
        EXPECT_STREQ(klass->parent->name, b.baseName);
    }
    // Vector3 has to carry the value type trait. The next test reads the same trait on parameter
    // classes to decide which arguments need storage behind them.
    EXPECT_TRUE(Find("PlimoEngine", "Vector3")->traits & brenic::kClassValueType);
}

TEST(PlimoEngineSkeleton, LaterEntryPointsReturnAtOnce)
{
    // Matched against the class name alone, without its namespace, so Native stands for the one in
    // PlimoEngine.CSSLayout. Methods of classes not listed, such as StackTraceUtility or Display,
    // are looked up by the first test but not invoked here.
    const char* const later[] = {
        "Application", "Camera", "RectTransform", "Native", "RenderPipelineManager", "SceneManager",
        "SpriteAtlasManager"};
    // Zero values and null references: the skeletons read none of them.
    unsigned char zero[64] = {};
    int called = 0;
    for (const Lookup& lookup : kLookups)
    {
        bool isLater = false;
        // The whole name has to match, so Camera does not take in a class whose name merely begins
        // that way.
        for (const char* name : later)
            isLater |= std::strcmp(lookup.name, name) == 0;
        if (!isLater || lookup.method == nullptr)
            continue;
        SCOPED_TRACE(lookup.method);
        const brenic::MethodRecord* method =
            brenic::FindMethod(Find(lookup.namespaze, lookup.name), lookup.method, -1);
        ASSERT_NE(method, nullptr);
        // The call below passes no instance, which suits only a static method.
        EXPECT_TRUE(method->flags & brenic::kMethodStatic);
        // Slots start as null, which serves as the null reference for class parameters. A value
        // type parameter gets a pointer to the zeroed buffer instead, and one buffer serves all
        // such parameters in all calls. The bound of 8 in the loop keeps it inside this array, so
        // a method with more parameters would need a larger one.
        void* arguments[8] = {};
        for (int32_t p = 0; p < method->parameterCount && p < 8; ++p)
            if (method->parameterTypes[p]->klass->traits & brenic::kClassValueType)
                arguments[p] = zero;
        // InvokeMethod reports a managed exception through this pointer, so it starts as null and
        // has to be null still after the call.
        System::Object* exception = nullptr;
        System::Object* result = brenic::InvokeMethod(method, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        if (method->returnType->klass == brenic::ClassOf<bool>())
        {
            // A bool result comes back boxed, so its byte lies past the object header; 0 there
            // means the method answered false.
            EXPECT_EQ(*(reinterpret_cast<unsigned char*>(result) + brenic::kBoxPayloadOffset), 0);
        }
        ++called;
    }
    // Application, Camera and SceneManager have three methods each, RenderPipelineManager two, and
    // RectTransform, Native and SpriteAtlasManager one each, which makes 14. Without the count, a
    // class renamed in only one of the two lists would drop out of the loop unnoticed and the test
    // would still pass.
    EXPECT_EQ(called, 14);
}
