/*
 * Forwards each draw to an engine function chosen by its signature text and describes the class to
 * the Brenic runtime; nothing is stored here.
 */
#include "Managed/PlimoEngine/Math/Random.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Vector3.h"

namespace PlimoEngine
{
float Random::get_value()
{
    return PLIMO_ICALL("PlimoEngine.Random::get_value()", float (*)())();
}

float Random::Range(float min, float max)
{
    return PLIMO_ICALL("PlimoEngine.Random::Range(System.Single,System.Single)",
                       float (*)(float, float))(min, max);
}

int32_t Random::Range(int32_t min, int32_t max)
{
    // The integer overload goes through RandomRangeInt, the name its engine function is bound
    // under. The limits are passed on unchecked.
    return RandomRangeInt(min, max);
}

int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return PLIMO_ICALL("PlimoEngine.Random::RandomRangeInt(System.Int32,System.Int32)",
                       int32_t(*)(int32_t, int32_t))(min, max);
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result = {};
    // The engine writes the vector through the pointer, so the cast needs Vector3 and Vector3f to
    // have the same layout.
    PLIMO_ICALL("PlimoEngine.Random::INTERNAL_get_insideUnitSphere(PlimoEngine.Vector3&)",
                void (*)(Vector3f*))
    (reinterpret_cast<Vector3f*>(&result));
    return result;
}
} // namespace PlimoEngine

using PlimoEngine::Random;

PLIMO_DESCRIBE(Random, kPlimoEngineImage, "PlimoEngine", "Random")
{
    d.Method("get_value", &Random::get_value);
    // The casts choose between two overloads of one name; float and integer limits reach different
    // engine functions.
    d.Method("Range", static_cast<float (*)(float, float)>(&Random::Range));
    d.Method("Range", static_cast<int32_t (*)(int32_t, int32_t)>(&Random::Range));
    d.Method("RandomRangeInt", &Random::RandomRangeInt, brenic::kMethodPrivate);
    d.Method("get_insideUnitSphere", &Random::get_insideUnitSphere);
}
