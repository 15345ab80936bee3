/*
 * Implements the managed playable types on top of the engine's own. A handle is a pointer with a
 * version; the Internal wrappers pass it by address through Engine() to engine functions named by
 * their signature text, so the engine can read it and, on creation, fill it in. The Create methods
 * obtain a handle this way and wrap it, and a failed creation yields the null handle. In the other
 * direction, PlayableAsset's two Internal_ methods write their results to memory the caller
 * supplies.
 */
#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Managed/PlimoEngine/Playables/EngineHandles.h"

#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ObjectModel.h"
#include "Platform/Brenic/Runtime.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace PlimoEngine::Playables
{
namespace
{
// Shared by the handle types' Equals. The class must be exactly H: null or a boxed value of
// another type compares unequal and raises nothing.
template <typename H>
bool EqualsBoxed(const H& self, brenic::Ref<System::Object> other)
{
    if (!other || other->GetClass() != brenic::ClassOf<H>())
        return false;
    H unboxed;
    // A boxed value lies behind the object's header, so the bytes from the payload offset on are
    // copied into a typed handle, which CompareVersion then judges.
    std::memcpy(&unboxed, reinterpret_cast<const char*>(other.Get()) + brenic::kBoxPayloadOffset, sizeof unboxed);
    return H::CompareVersion(self, unboxed);
}

// The pointer's hash as the runtime hashes a native integer, mixed with the version.
int32_t HandleHash(const void* pointer, int32_t version)
{
    // Folds the upper half of the pointer into the lower, then mixes in the version: pointer
    // 0x112345678 with version 3 gives 0x12345678 ^ 0x1 ^ 3 = 0x1234567A. Handles with the same
    // pointer and version hash alike. A 32-bit pointer has an upper half of zero and keeps its
    // bits.
    const uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32)) ^ version;
}
} // namespace

void RaiseNotOfType(brenic::ClassRecord* wrapper)
{
    // The name is that of the wrapper the handle was meant for, not the type the playable really
    // has.
    const std::string message =
        std::string("Incompatible handle: the playable is not of type ") + wrapper->name + ".";
    brenic::RaiseNew(brenic::ClassOf<System::InvalidCastException>(), message.c_str());
}

void RaiseArgumentNull(const char* parameter)
{
    // Created and raised in two steps because the parameter name has to be set in between, and
    // RaiseNew is given just a class and a message. The field belongs to ArgumentException, the
    // base of ArgumentNullException, which makes the cast valid.
    System::ArgumentException* error = static_cast<System::ArgumentException*>(
        brenic::CreateException(brenic::ClassOf<System::ArgumentNullException>(), "Value cannot be null."));
    error->_paramName = brenic::Strings::FromUtf8(parameter);
    brenic::Raise(error);
}

bool PlayableHandle::Equals(brenic::Ref<System::Object> other)
{
    return EqualsBoxed(*this, other);
}

int32_t PlayableHandle::GetHashCode()
{
    return HandleHash(m_Handle, m_Version);
}

// The pattern of the wrappers below: the text identifies the engine function, the cast gives its
// native signature, and the two must agree, since the compiler cannot check one against the other.
// The handle goes by address, which relies on the layout checks in EngineHandles.h.
bool PlayableHandle::IsValidInternal(PlayableHandle& handle)
{
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_IsValidInternal("
                       "PlimoEngine.Playables.PlayableHandle&)",
                       bool (*)(::PlayableHandle*))(Engine(handle));
}

// The engine returns a bare object pointer, which becomes a Ref on return.
brenic::Ref<System::Object> PlayableHandle::GetPlayableTypeOf(PlayableHandle& handle)
{
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_GetPlayableTypeOf("
                       "PlimoEngine.Playables.PlayableHandle&)",
                       System::Object* (*)(::PlayableHandle*))(Engine(handle));
}

bool PlayableHandle::IsPlayableOfTypeInternal(PlayableHandle& handle, brenic::Ref<System::Object> type)
{
    // The bound name is IsPlayableOfType, without the Internal ending of the C++ method, unlike
    // its neighbours; making them uniform would change which engine function is asked for.
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_IsPlayableOfType("
                       "PlimoEngine.Playables.PlayableHandle&,System.Type)",
                       bool (*)(::PlayableHandle*, System::Object*))(Engine(handle), type.Get());
}

int32_t PlayableHandle::GetInputCountInternal(PlayableHandle& handle)
{
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_GetInputCountInternal("
                       "PlimoEngine.Playables.PlayableHandle&)",
                       int32_t(*)(::PlayableHandle*))(Engine(handle));
}

void PlayableHandle::SetInputCountInternal(PlayableHandle& handle, int32_t count)
{
    PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetInputCountInternal("
                "PlimoEngine.Playables.PlayableHandle&,System.Int32)",
                void (*)(::PlayableHandle*, int32_t))
    (Engine(handle), count);
}

PlayState PlayableHandle::GetPlayStateInternal(PlayableHandle& handle)
{
    // The state crosses the boundary as a 32-bit integer and is cast without a range check, so
    // PlayState's values must equal the engine's numbers.
    return static_cast<PlayState>(PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_GetPlayStateInternal("
                       "PlimoEngine.Playables.PlayableHandle&)",
                       int32_t(*)(::PlayableHandle*))(Engine(handle)));
}

void PlayableHandle::SetPlayStateInternal(PlayableHandle& handle, PlayState state)
{
    PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetPlayStateInternal("
                "PlimoEngine.Playables.PlayableHandle&,PlimoEngine.Playables.PlayState)",
                void (*)(::PlayableHandle*, int32_t))
    (Engine(handle), static_cast<int32_t>(state));
}

void PlayableHandle::SetTimeInternal(PlayableHandle& handle, double time)
{
    PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetTimeInternal("
                "PlimoEngine.Playables.PlayableHandle&,System.Double)",
                void (*)(::PlayableHandle*, double))
    (Engine(handle), time);
}

void PlayableHandle::SetDurationInternal(PlayableHandle& handle, double duration)
{
    PLIMO_ICALL("PlimoEngine.Playables.PlayableHandle::INTERNAL_CALL_SetDurationInternal("
                "PlimoEngine.Playables.PlayableHandle&,System.Double)",
                void (*)(::PlayableHandle*, double))
    (Engine(handle), duration);
}

bool PlayableOutputHandle::Equals(brenic::Ref<System::Object> other)
{
    return EqualsBoxed(*this, other);
}

int32_t PlayableOutputHandle::GetHashCode()
{
    return HandleHash(m_Handle, m_Version);
}

bool PlayableOutputHandle::IsValidInternal(PlayableOutputHandle& handle)
{
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableOutputHandle::INTERNAL_CALL_IsValidInternal("
                       "PlimoEngine.Playables.PlayableOutputHandle&)",
                       bool (*)(::PlayableOutputHandle*))(Engine(handle));
}

brenic::Ref<System::Object> PlayableOutputHandle::GetPlayableOutputTypeOf(PlayableOutputHandle& handle)
{
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableOutputHandle::INTERNAL_CALL_GetPlayableOutputTypeOf("
                       "PlimoEngine.Playables.PlayableOutputHandle&)",
                       System::Object* (*)(::PlayableOutputHandle*))(Engine(handle));
}

PlayableHandle PlayableGraph::CreatePlayableHandle()
{
    // The handle starts out null and the engine fills it in. When the engine reports failure, a
    // fresh null handle is returned, so nothing it may have written in the meantime gets out.
    PlayableHandle handle = PlayableHandle::get_Null();
    if (!CreatePlayableHandleInternal(*this, handle))
        return PlayableHandle::get_Null();
    return handle;
}

bool PlayableGraph::CreatePlayableHandleInternal(PlayableGraph& graph, PlayableHandle& handle)
{
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreatePlayableHandleInternal("
                       "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.Playables.PlayableHandle&)",
                       bool (*)(::PlayableGraphHandle*, ::PlayableHandle*))(Engine(graph), Engine(handle));
}

bool PlayableGraph::CreateScriptOutputInternal(PlayableGraph& graph, brenic::Ref<System::String> name,
                                               PlayableOutputHandle& handle)
{
    // The new output comes back through the handle parameter; the result tells only whether that
    // worked, and callers must check it before using the handle.
    return PLIMO_ICALL("PlimoEngine.Playables.PlayableGraph::INTERNAL_CALL_CreateScriptOutputInternal("
                       "PlimoEngine.Playables.PlayableGraph&,System.String,"
                       "PlimoEngine.Playables.PlayableOutputHandle&)",
                       bool (*)(::PlayableGraphHandle*, System::String*, ::PlayableOutputHandle*))(Engine(graph), name.Get(), Engine(handle));
}

// Both null wrappers are set up with the program's other statics, unlike the statics of
// PlayableBinding, which wait for its Cctor.
Playable Playable::s_NullPlayable = Playable::New(PlayableHandle::get_Null());
PlayableOutput PlayableOutput::s_NullPlayableOutput = PlayableOutput::New(PlayableOutputHandle::get_Null());

// The graph is taken by value, but the copy holds the same pointer and version and so names the
// same engine graph.
Playable Playable::Create(PlayableGraph graph, int32_t inputCount)
{
    const Playable playable = New(graph.CreatePlayableHandle());
    // Creation takes no input count, so it is set on the finished playable in a second step.
    PlayableExtensions::SetInputCount(playable, inputCount);
    return playable;
}

ScriptPlayableOutput ScriptPlayableOutput::Create(PlayableGraph graph, brenic::Ref<System::String> name)
{
    PlayableOutputHandle handle = PlayableOutputHandle::get_Null();
    // On failure the null output is returned instead of a wrapper around whatever the handle
    // holds.
    if (!PlayableGraph::CreateScriptOutputInternal(graph, name, handle))
        return get_Null();
    return New(handle);
}

// Makes a shallow copy: the fields are copied byte for byte, so objects they refer to are shared
// between the original and the clone.
brenic::Ref<System::Object> PlayableBehaviour::Clone()
{
    // The object's own class is asked, so the fields of a derived behaviour are copied as well.
    brenic::ClassRecord* klass = GetClass();
    System::Object* copy = brenic::AllocateObject(klass);
    // The copy keeps the header it was allocated with. The instance size includes the header,
    // which is therefore subtracted: with a size of 40 and a header of 16, 24 bytes are copied.
    std::memcpy(reinterpret_cast<char*>(copy) + brenic::kObjectHeaderSize,
                reinterpret_cast<const char*>(this) + brenic::kObjectHeaderSize,
                static_cast<size_t>(klass->instanceSize - brenic::kObjectHeaderSize));
    return brenic::Ref<System::Object>::FromObject(copy);
}

brenic::Ref<brenic::Array<PlayableBinding>> PlayableBinding::None;
// Zero until Cctor has run, so a reader must have the class initialized first.
double PlayableBinding::DefaultDuration;

void PlayableBinding::Cctor()
{
    // An empty array instead of null, so that it can be asked for its length and looped over.
    None = brenic::NewArrayOf<PlayableBinding>(0);
    // Infinity stands for a playable without an end; arithmetic and comparisons on durations have
    // to cope with it.
    DefaultDuration = std::numeric_limits<double>::infinity();
}

double PlayableAsset::get_duration()
{
    // Without this an early call would return 0, a playable of no length, instead of infinity.
    brenic::EnsureClassInitialized(brenic::ClassOf<PlayableBinding>());
    return PlayableBinding::DefaultDuration;
}

void PlayableAsset::Internal_CreatePlayable(brenic::Ref<PlayableAsset> asset, PlayableGraph graph,
                                            brenic::Ref<GameObject> go, void* ptr)
{
    // A null asset yields the null playable and raises nothing. The test goes through Object's
    // equality operator, not the bare reference as in Internal_GetPlayableAssetDuration.
    const Playable result = PlimoEngine::Object::op_Equality(asset, nullptr) ? Playable::get_Null()
                                                                              : asset->CreatePlayable(graph, go);
    // The caller's memory must have room for a Playable, which EngineHandles.h checks to be as
    // large as the engine's PlayableHandle. Copying bytes asks nothing of the pointer's alignment.
    std::memcpy(ptr, &result, sizeof result);
}

void PlayableAsset::Internal_GetPlayableAssetDuration(brenic::Ref<PlayableAsset> asset, void* ptrToDouble)
{
    // Unlike Internal_CreatePlayable this raises on null, and it does so before anything is
    // written to the caller's double.
    if (!asset)
        brenic::RaiseNew(brenic::ClassOf<System::NullReferenceException>(), "");
    const double duration = asset->get_duration();
    std::memcpy(ptrToDouble, &duration, sizeof duration);
}
} // namespace PlimoEngine::Playables

PLIMO_DESCRIBE_ENUM(PlimoEngine::Playables::PlayState, kPlimoEngineImage, "PlimoEngine.Playables", "PlayState")
{
}

// For the three handle types, this one and the two after it, just the pointer and the version are
// described, no methods.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableHandle, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableHandle")
{
    d.Field("m_Handle", &PlimoEngine::Playables::PlayableHandle::m_Handle);
    d.Field("m_Version", &PlimoEngine::Playables::PlayableHandle::m_Version);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableOutputHandle, kPlimoEngineImage,
                          "PlimoEngine.Playables", "PlayableOutputHandle")
{
    d.Field("m_Handle", &PlimoEngine::Playables::PlayableOutputHandle::m_Handle);
    d.Field("m_Version", &PlimoEngine::Playables::PlayableOutputHandle::m_Version);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableGraph, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableGraph")
{
    d.Field("m_Handle", &PlimoEngine::Playables::PlayableGraph::m_Handle);
    d.Field("m_Version", &PlimoEngine::Playables::PlayableGraph::m_Version);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::Playable, kPlimoEngineImage, "PlimoEngine.Playables",
                          "Playable")
{
    d.Field("m_Handle", &PlimoEngine::Playables::Playable::m_Handle);
    // The registered name begins with m_ while the C++ member begins with s_; a lookup by name has
    // to use the registered one. The same holds for PlayableOutput below.
    d.StaticField("m_NullPlayable", &PlimoEngine::Playables::Playable::s_NullPlayable);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableOutput, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableOutput")
{
    d.Field("m_Handle", &PlimoEngine::Playables::PlayableOutput::m_Handle);
    d.StaticField("m_NullPlayableOutput", &PlimoEngine::Playables::PlayableOutput::s_NullPlayableOutput);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::ScriptPlayableOutput, kPlimoEngineImage,
                          "PlimoEngine.Playables", "ScriptPlayableOutput")
{
    d.Field("m_Handle", &PlimoEngine::Playables::ScriptPlayableOutput::m_Handle);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableBinding, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableBinding")
{
    using PlimoEngine::Playables::PlayableBinding;
    // These strings follow the backing-field naming of C# auto-properties, with the property's
    // name in angle brackets, while the C++ members have plain names. The accessors are registered
    // separately below.
    d.Field("<streamName>k__BackingField", &PlayableBinding::m_StreamName);
    d.Field("<sourceBindingType>k__BackingField", &PlayableBinding::m_SourceBindingType);
    d.Field("<sourceObject>k__BackingField", &PlayableBinding::m_SourceObject);
    d.StaticField("None", &PlayableBinding::None, brenic::kFieldPublic);
    d.StaticField("DefaultDuration", &PlayableBinding::DefaultDuration, brenic::kFieldPublic);
    d.Method("get_streamName", &PlayableBinding::get_streamName);
    d.Method("set_streamName", &PlayableBinding::set_streamName);
    d.Method("get_sourceBindingType", &PlayableBinding::get_sourceBindingType);
    d.Method("set_sourceBindingType", &PlayableBinding::set_sourceBindingType);
    d.Method("get_sourceObject", &PlayableBinding::get_sourceObject);
    d.Method("set_sourceObject", &PlayableBinding::set_sourceObject);
}

// Behaviours receive the engine's frame data as it is, so a field added, moved or resized in
// FrameData needs the same change in ScriptFrameData; EngineHandles.h checks the size and two of
// the offsets.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::FrameData, kPlimoEngineImage, "PlimoEngine.Playables", "FrameData")
{
    using PlimoEngine::Playables::FrameData;
    d.Field("m_FrameID", &FrameData::m_FrameID);
    d.Field("m_DeltaTime", &FrameData::m_DeltaTime);
    d.Field("m_Weight", &FrameData::m_Weight);
    d.Field("m_EffectiveWeight", &FrameData::m_EffectiveWeight);
    d.Field("m_EffectiveSpeed", &FrameData::m_EffectiveSpeed);
    d.Field("m_Flags", &FrameData::m_Flags);
    d.Method("get_frameId", &FrameData::get_frameId);
    d.Method("get_deltaTime", &FrameData::get_deltaTime);
    d.Method("get_weight", &FrameData::get_weight);
    d.Method("get_effectiveWeight", &FrameData::get_effectiveWeight);
    d.Method("get_effectiveSpeed", &FrameData::get_effectiveSpeed);
    d.Method("get_evaluatedManually", &FrameData::get_evaluatedManually);
}

PLIMO_DESCRIBE(PlimoEngine::Playables::PlayableBehaviour, kPlimoEngineImage, "PlimoEngine.Playables",
               "PlayableBehaviour")
{
    using PlimoEngine::Playables::PlayableBehaviour;
    // The strings are the callback names as managed code knows them; renaming a C++ method must
    // leave its string alone.
    d.Method("OnGraphStart", &PlayableBehaviour::OnGraphStart);
    d.Method("OnGraphStop", &PlayableBehaviour::OnGraphStop);
    d.Method("OnPlayableCreate", &PlayableBehaviour::OnPlayableCreate);
    d.Method("OnPlayableDestroy", &PlayableBehaviour::OnPlayableDestroy);
    d.Method("OnBehaviourPlay", &PlayableBehaviour::OnBehaviourPlay);
    d.Method("OnBehaviourPause", &PlayableBehaviour::OnBehaviourPause);
    d.Method("PrepareFrame", &PlayableBehaviour::PrepareFrame);
    d.Method("ProcessFrame", &PlayableBehaviour::ProcessFrame);
    d.Method("Clone", &PlayableBehaviour::Clone);
}

PLIMO_DESCRIBE(PlimoEngine::Playables::PlayableAsset, kPlimoEngineImage, "PlimoEngine.Playables",
               "PlayableAsset")
{
    // Both are static and take the asset as their first argument, so a null asset reaches their
    // own checks.
    d.Method("Internal_CreatePlayable", &PlimoEngine::Playables::PlayableAsset::Internal_CreatePlayable);
    d.Method("Internal_GetPlayableAssetDuration",
             &PlimoEngine::Playables::PlayableAsset::Internal_GetPlayableAssetDuration);
}
