#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"
#include "Platform/Brenic/Describe.h"

namespace PlimoPlayerTests
{
using PlimoEngine::Vector3;

// Emits count particles (3 unless stored) from its stored particle system in its Start, then moves that
// system's game object by step in every Update: with a paced frame, a fixed distance a frame.
class EmitterMover : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(EmitterMover, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { count = 3; }
    brenic::Ref<PlimoEngine::ParticleSystem> system;
    int32_t count;
    Vector3 step;

private:
    void Start() { system->Emit(count); }
    void Update()
    {
        brenic::Ref<PlimoEngine::Transform> transform = system->get_transform();
        Vector3 at = transform->get_position();
        at.x += step.x;
        at.y += step.y;
        at.z += step.z;
        transform->set_position(at);
    }
    friend struct brenic::Describe<EmitterMover>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::EmitterMover, kPlimoPlayerTestsImage, "PlimoPlayerTests", "EmitterMover")
{
    using S = PlimoPlayerTests::EmitterMover;
    d.Field("system", &S::system, brenic::kFieldPublic)
        .Field("count", &S::count, brenic::kFieldPublic)
        .Field("step", &S::step, brenic::kFieldPublic);
}
