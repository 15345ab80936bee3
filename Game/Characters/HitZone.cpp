/*
 * Describes the hit zone as a serializable type with its two factors as public, named fields.
 */
#include "Game/Characters/HitZone.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::HitZone;
PLIMO_DESCRIBE(HitZone, kMarrowtideImage, "", "HitZone")
{
    d.Serializable();
    d.Field("hitChanceFactor", &HitZone::hitChanceFactor, brenic::kFieldPublic)
        .Field("damageFactor", &HitZone::damageFactor, brenic::kFieldPublic);
}
