// ParticleQueryLog: switches its stored particle system's collision quality to Low in the Update of its
// switchAtFrame-th frame, and logs "ParticleQueryLog <name>: queries at frame <n>" in the LateUpdate of
// every frame whose particle update granted the system world-collision queries.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class ParticleQueryLog : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ParticleQueryLog, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<PlimoEngine::ParticleSystem> system;
    int32_t switchAtFrame;

private:
    ::ParticleSystem* Native() const
    {
        return static_cast<::ParticleSystem*>(::Object::IDToPointer(system->GetInstanceID()));
    }
    void Update()
    {
        ++frame;
        ::ParticleSystem* native = Native();
        if (frame != switchAtFrame || native == nullptr)
            return;
        // Last frame's step may still read the settings.
        ::ParticleSystem::SyncJobs(*native, false);
        native->GetModules().collision.quality = kCollisionQualityLow;
    }
    void LateUpdate()
    {
        const ::ParticleSystem* native = Native();
        if (native == nullptr || native->GetRaycastBudget() <= 0)
            return;
        char line[160];
        std::snprintf(line, sizeof line, "ParticleQueryLog %s: queries at frame %d",
                      native->GetGameObject().GetName(), int(frame));
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
    int32_t frame;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ParticleQueryLog, kPlimoPlayerTestsImage, "PlimoPlayerTests", "ParticleQueryLog")
{
    d.Field("system", &PlimoPlayerTests::ParticleQueryLog::system, brenic::kFieldPublic)
        .Field("switchAtFrame", &PlimoPlayerTests::ParticleQueryLog::switchAtFrame, brenic::kFieldPublic)
        .Field("frame", &PlimoPlayerTests::ParticleQueryLog::frame);
}
