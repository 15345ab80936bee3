/*
 * Describes the two Android helper classes to the runtime under their managed names, with no
 * members listed.
 */
#include "Managed/PlimoEngine/Platform/AndroidJNIHelper.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::_AndroidJNIHelper, kPlimoEngineImage, "PlimoEngine", "_AndroidJNIHelper")
{
}

PLIMO_DESCRIBE(PlimoEngine::AndroidJNIHelper, kPlimoEngineImage, "PlimoEngine", "AndroidJNIHelper")
{
}
