#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// A part of a combatant's body: how much it changes the chance of a hit and the damage of one.

namespace Marrowtide
{
class HitZone : public System::Object
{
    PLIMO_CLASS(HitZone, System::Object)
public:
    // A zone changes nothing until it is given its factors.
    void Ctor()
    {
        hitChanceFactor = 1.0f;
        damageFactor = 1.0f;
    }

    float hitChanceFactor;
    float damageFactor;
};
} // namespace Marrowtide
