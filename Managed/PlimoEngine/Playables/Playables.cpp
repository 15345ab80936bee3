#include "Managed/PlimoEngine/Playables/Playables.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Animation/Playables/HandleNode.h"

#include <cstddef>

// The bindings take these values by address as the engine's handles.
template <typename Managed, typename Engine>
constexpr bool SameLayout()
{
    return sizeof(Managed) == sizeof(Engine) && offsetof(Managed, m_Handle) == offsetof(Engine, node) &&
           offsetof(Managed, m_Version) == offsetof(Engine, version);
}
static_assert(SameLayout<PlimoEngine::Playables::PlayableHandle, ::PlayableHandle>());
static_assert(SameLayout<PlimoEngine::Playables::PlayableOutputHandle, ::PlayableOutputHandle>());
static_assert(SameLayout<PlimoEngine::Playables::PlayableGraph, ::PlayableGraphHandle>());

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
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableOutput, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableOutput")
{
    d.Field("m_Handle", &PlimoEngine::Playables::PlayableOutput::m_Handle);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::ScriptPlayableOutput, kPlimoEngineImage,
                          "PlimoEngine.Playables", "ScriptPlayableOutput")
{
    d.Field("m_Handle", &PlimoEngine::Playables::ScriptPlayableOutput::m_Handle);
}

PLIMO_DESCRIBE(PlimoEngine::Playables::PlayableBehaviour, kPlimoEngineImage, "PlimoEngine.Playables",
               "PlayableBehaviour")
{
}

PLIMO_DESCRIBE(PlimoEngine::Playables::PlayableAsset, kPlimoEngineImage, "PlimoEngine.Playables",
               "PlayableAsset")
{
    d.Method("Internal_CreatePlayable", &PlimoEngine::Playables::PlayableAsset::Internal_CreatePlayable);
    d.Method("Internal_GetPlayableAssetDuration",
             &PlimoEngine::Playables::PlayableAsset::Internal_GetPlayableAssetDuration);
}
