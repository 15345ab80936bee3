/*
 * Wakes the tutorial's guide on demand and tells the caller which character plays it. The guide
 * comes from the holder unit if the scene has one; otherwise the guide field is handed back as it
 * stands. The other fields are only described here, not read.
 */
#include "Game/Tutorial/TutorialSetup.h"

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/PersistentFlags.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<NpcCharacter> TutorialSetup::WakeGuide()
{
    if (Exists(guideHolder))
    {
        guideHolder->SetDormant(false);
        // The field itself is overwritten, so later readers of guide get the holder's character
        // too. A holder without a character is still woken but leaves the earlier guide in place,
        // which may be null.
        if (Exists(guideHolder->character))
            guide = guideHolder->character;
    }
    return guide;
}
} // namespace Marrowtide

using Marrowtide::TutorialSetup;
PLIMO_DESCRIBE(TutorialSetup, kMarrowtideImage, "", "TutorialSetup")
{
    d.Field("guideHolder", &TutorialSetup::guideHolder, brenic::kFieldPublic)
        .Field("guide", &TutorialSetup::guide, brenic::kFieldPublic)
        .Field("meetingPoint", &TutorialSetup::meetingPoint, brenic::kFieldPublic)
        .Field("framingObject", &TutorialSetup::framingObject, brenic::kFieldPublic)
        .Field("startMark", &TutorialSetup::startMark, brenic::kFieldPublic)
        .Field("exitPoint", &TutorialSetup::exitPoint, brenic::kFieldPublic)
        .Field("goalZone", &TutorialSetup::goalZone, brenic::kFieldPublic)
        .Field("goalUnit", &TutorialSetup::goalUnit, brenic::kFieldPublic)
        .Field("units", &TutorialSetup::units, brenic::kFieldPublic)
        .Field("gate", &TutorialSetup::gate, brenic::kFieldPublic);
    d.Method("WakeGuide", &TutorialSetup::WakeGuide);
}
