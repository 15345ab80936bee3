#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// Logs in its Start the size and alphamap resolution of its stored terrain's data, as "TerrainReporter:
// size (x, y, z) alphamap r" ("TerrainReporter: no terrain data" without), and ends the run through
// Application.Quit in the Update of frame 5.
class TerrainReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TerrainReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { updates = 0; }
    brenic::Ref<PlimoEngine::Terrain> terrain;

private:
    void Start()
    {
        brenic::Ref<PlimoEngine::TerrainData> data = terrain ? terrain->GetTerrainDataInternal() : nullptr;
        if (!data)
        {
            ConsolePrintf("TerrainReporter: no terrain data\n");
            return;
        }
        const PlimoEngine::Vector3 size = data->get_size();
        ConsolePrintf("TerrainReporter: size (%g, %g, %g) alphamap %g\n", double(size.x), double(size.y),
                      double(size.z), double(data->GetAlphamapResolutionInternal()));
    }
    void Update()
    {
        if (++updates == 5)
            PlimoEngine::Application::Quit();
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::TerrainReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "TerrainReporter")
{
    d.Field("terrain", &PlimoPlayerTests::TerrainReporter::terrain, brenic::kFieldPublic)
        .Field("updates", &PlimoPlayerTests::TerrainReporter::updates);
}
