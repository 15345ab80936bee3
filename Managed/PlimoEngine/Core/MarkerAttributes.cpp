#include "Managed/PlimoEngine/Core/MarkerAttributes.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::HideInInspector, kPlimoEngineImage, "PlimoEngine", "HideInInspector")
{
}

PLIMO_DESCRIBE(PlimoEngine::HelpURLAttribute, kPlimoEngineImage, "PlimoEngine", "HelpURLAttribute")
{
}

PLIMO_DESCRIBE(PlimoEngine::PreferBinarySerialization, kPlimoEngineImage, "PlimoEngine",
               "PreferBinarySerialization")
{
}

PLIMO_DESCRIBE_INTERFACE(PlimoEngine::ISerializationCallbackReceiver, kPlimoEngineImage, "PlimoEngine",
                         "ISerializationCallbackReceiver")
{
    d.Method("OnBeforeSerialize", &PlimoEngine::ISerializationCallbackReceiver::OnBeforeSerialize);
    d.Method("OnAfterDeserialize", &PlimoEngine::ISerializationCallbackReceiver::OnAfterDeserialize);
}

PLIMO_DESCRIBE(PlimoEngine::FailedToLoadScriptObject, kPlimoEngineImage, "PlimoEngine",
               "FailedToLoadScriptObject")
{
}

PLIMO_DESCRIBE(PlimoEngine::TrackedReference, kPlimoEngineImage, "PlimoEngine", "TrackedReference")
{
}
