#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Math/Random.h"

// Seeds the engine's random stream when the scene wakes, so that the rolls of a run are the same each time.
class FixedSeed : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(FixedSeed, PlimoEngine::MonoBehaviour)
public:
    int32_t seed;

private:
    void Awake() { GetGlobalRandom().Seed(static_cast<uint32_t>(seed)); }
};

PLIMO_DESCRIBE(FixedSeed, kMarrowtideTestsImage, "", "FixedSeed")
{
    d.Field("seed", &FixedSeed::seed, brenic::kFieldPublic);
}
