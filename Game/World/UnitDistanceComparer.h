#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The battle order: units by the squared distance of their own positions from a centre, nearest first,
// or farthest first while the flag is non-zero; equal distances compare equal either way.

namespace Marrowtide
{
class Unit;

class UnitDistanceComparer : public System::Object
{
    PLIMO_CLASS(UnitDistanceComparer, System::Object)
public:
    int32_t Compare(brenic::Ref<Unit> a, brenic::Ref<Unit> b);

    int32_t farthestFirst;
    float centreX;
    float centreY;
    float centreZ;
};
} // namespace Marrowtide
