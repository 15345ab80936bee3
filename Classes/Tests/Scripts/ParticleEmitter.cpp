#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
// Emits count particles (5 unless stored) from its stored particle system in its Start, and ends the run
// through Application.Quit in the Update of its frames-th frame (5 unless stored), saying so in the log.
class ParticleEmitter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ParticleEmitter, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        count = 5;
        frames = 5;
        updates = 0;
    }
    brenic::Ref<PlimoEngine::ParticleSystem> system;
    int32_t count;
    int32_t frames;

private:
    void Start() { system->Emit(count); }
    void Update()
    {
        if (++updates != frames)
            return;
        PlimoEngine::Debug::Log(
            brenic::Ref<System::Object>::FromObject(brenic::NewString("ParticleEmitter: quit")));
        PlimoEngine::Application::Quit();
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ParticleEmitter, kPlimoPlayerTestsImage, "PlimoPlayerTests", "ParticleEmitter")
{
    d.Field("system", &PlimoPlayerTests::ParticleEmitter::system, brenic::kFieldPublic)
        .Field("count", &PlimoPlayerTests::ParticleEmitter::count, brenic::kFieldPublic)
        .Field("frames", &PlimoPlayerTests::ParticleEmitter::frames, brenic::kFieldPublic)
        .Field("updates", &PlimoPlayerTests::ParticleEmitter::updates);
}
