#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The engine's one random stream: every member draws from the generator the engine uses too.

namespace PlimoEngine
{
class Random : public System::Object
{
    PLIMO_CLASS(Random, System::Object)
public:
    static float get_value();
    static float Range(float min, float max);
    static int32_t Range(int32_t min, int32_t max);
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    static Vector3 get_insideUnitSphere();
};
} // namespace PlimoEngine
