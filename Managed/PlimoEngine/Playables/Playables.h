#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Playable graphs, handles, outputs and assets.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::Playables
{
struct PlayableHandle
{
    PLIMO_VALUE_TYPE(PlayableHandle)
};

struct PlayableOutputHandle
{
    PLIMO_VALUE_TYPE(PlayableOutputHandle)
};

struct PlayableGraph
{
    PLIMO_VALUE_TYPE(PlayableGraph)
};

struct Playable
{
    PLIMO_VALUE_TYPE(Playable)
};

struct PlayableOutput
{
    PLIMO_VALUE_TYPE(PlayableOutput)
};

struct ScriptPlayableOutput
{
    PLIMO_VALUE_TYPE(ScriptPlayableOutput)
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
