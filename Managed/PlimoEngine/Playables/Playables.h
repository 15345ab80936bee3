#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Playable graphs, handles, outputs and assets. The handles are values in the engine's layout: a
// pointer to the engine's handle record and the version it was made at. Their members come later.

namespace PlimoEngine::Playables
{
struct PlayableHandle
{
    PLIMO_VALUE_TYPE(PlayableHandle)
public:
    void* m_Handle;
    int32_t m_Version;
};

struct PlayableOutputHandle
{
    PLIMO_VALUE_TYPE(PlayableOutputHandle)
public:
    void* m_Handle;
    int32_t m_Version;
};

struct PlayableGraph
{
    PLIMO_VALUE_TYPE(PlayableGraph)
public:
    void* m_Handle;
    int32_t m_Version;
};

struct Playable
{
    PLIMO_VALUE_TYPE(Playable)
public:
    PlayableHandle m_Handle;
};

struct PlayableOutput
{
    PLIMO_VALUE_TYPE(PlayableOutput)
public:
    PlayableOutputHandle m_Handle;
};

struct ScriptPlayableOutput
{
    PLIMO_VALUE_TYPE(ScriptPlayableOutput)
public:
    PlayableOutputHandle m_Handle;
};

class PlayableBehaviour : public System::Object
{
    PLIMO_CLASS(PlayableBehaviour, System::Object)
};

class PlayableAsset : public ScriptableObject
{
    PLIMO_CLASS(PlayableAsset, ScriptableObject)
public:
    static void Internal_CreatePlayable([[maybe_unused]] brenic::Ref<PlayableAsset> asset,
                                        [[maybe_unused]] PlayableGraph graph,
                                        [[maybe_unused]] brenic::Ref<PlimoEngine::Object> go,
                                        [[maybe_unused]] void* ptr)
    {
    } // skeleton
    static void Internal_GetPlayableAssetDuration([[maybe_unused]] brenic::Ref<PlayableAsset> asset,
                                                  [[maybe_unused]] void* ptrToDouble)
    {
    } // skeleton
};
} // namespace PlimoEngine::Playables
