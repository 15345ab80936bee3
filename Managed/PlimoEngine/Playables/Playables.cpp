#include "Managed/PlimoEngine/Playables/Playables.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableHandle, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableHandle")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableOutputHandle, kPlimoEngineImage,
                          "PlimoEngine.Playables", "PlayableOutputHandle")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableGraph, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableGraph")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::Playable, kPlimoEngineImage, "PlimoEngine.Playables",
                          "Playable")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::PlayableOutput, kPlimoEngineImage, "PlimoEngine.Playables",
                          "PlayableOutput")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Playables::ScriptPlayableOutput, kPlimoEngineImage,
                          "PlimoEngine.Playables", "ScriptPlayableOutput")
{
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
