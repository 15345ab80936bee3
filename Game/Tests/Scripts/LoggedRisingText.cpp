/*
 * Hands out popups through the base class and remembers the latest one with its frame number, both
 * of which are public for another script to read.
 */
#include "Game/Tests/Scripts/LoggedRisingText.h"

#include "Game/Interface/BitmapText.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

brenic::Ref<Marrowtide::RisingText> LoggedRisingText::Spawn(PlimoEngine::Vector3 position)
{
    // Passes itself as the source popup to the base overload that takes one.
    lastSpawned = Marrowtide::RisingText::Spawn(brenic::Ref<Marrowtide::RisingText>(this), position);
    lastFrame = PlimoEngine::Time::get_frameCount();
    return lastSpawned;
}

PLIMO_DESCRIBE(LoggedRisingText, kMarrowtideTestsImage, "", "LoggedRisingText")
{
    d.Field("lastSpawned", &LoggedRisingText::lastSpawned).Field("lastFrame", &LoggedRisingText::lastFrame);
}
