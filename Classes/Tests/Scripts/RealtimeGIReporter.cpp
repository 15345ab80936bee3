/*
 * Takes one reading of the realtime GI state in Start and prints it as a single line, then decides
 * whether the run goes on. The reading joins three sources: the GI manager's registered systems,
 * the lightmap settings' shared texture list and the worker behind the update manager. A counter
 * shared by all instances tells the first report from later ones, which is how a scene that loads
 * itself again comes to an end.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace PlimoPlayerTests
{
// Reports, at its first frame, the systems the realtime GI runtime holds and whether the lightmap
// settings were handed their atlas's textures, as "realtime GI ..." lines. The first reporter may load
// its own scene again, additively; the last one ends the run.
class RealtimeGIReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(RealtimeGIReporter, PlimoEngine::MonoBehaviour)
public:
    // A negative index means no second load, so the first report then quits too.
    void Ctor() { loadAdditively = -1; }
    int32_t loadAdditively;

private:
    void Start()
    {
        // Static, so the reporter in the additively loaded scene goes on from the first one's
        // count and does not load the scene once more.
        static int s_Reports = 0;
        EnlightenRuntimeManager* gi = GetEnlightenRuntimeManager();
        const LightmapSettings* settings = TryGetLightmapSettings();
        int handed = 0;
        if (gi != nullptr && settings != nullptr)
            for (const EnlightenSystemInformation& system : settings->m_EnlightenSceneMapping.m_Systems)
            {
                const Texture2D* irradiance = gi->GetAtlasOutputTexture(system.radiositySystemHash, 0);
                const auto& realtime = settings->GetSharedData().realtimeLightmaps;
                // Adds 1 for a system whose slot in the shared list holds the very texture the GI
                // manager outputs for it, compared by texture ID. The index is checked for sign
                // and size before it is used, since a negative one would turn into a huge size_t.
                // With three systems of which one has index -1 and two match, the result is 2.
                handed += irradiance != nullptr && system.atlasIndex >= 0 && size_t(system.atlasIndex) < realtime.size() &&
                          realtime[system.atlasIndex].color == irradiance->GetTextureID();
            }
        // What the kit's worker holds of the scene's lights and sky.
        int kitLights = -1;
        // Both values stay at -1 when there is no manager to ask, which keeps that case apart from
        // 0, a worker that was asked and holds none.
        int sky = -1;
        if (HLRTManager* kit = gi != nullptr ? gi->GetUpdateManager() : nullptr)
        {
            // Has to come before the two reads below, so that they do not look at the worker while
            // updates are still queued.
            kit->FlushAndWait();
            kitLights = int(kit->GetWorker().GetLightCount());
            sky = kit->GetWorker().FindEnvironment(Geo::GeoGuid{0, 8}) != nullptr ? 1 : 0;
        }
        ConsolePrintf("realtime GI report %d: systems %d, atlases %d, handed over %d, ready %d, kit lights %d, "
                      "sky %d\n",
                      s_Reports, gi != nullptr ? int(gi->GetRegisteredSystems().size()) : -1,
                      gi != nullptr ? int(gi->GetAtlasTextureSetCount()) : -1, handed,
                      gi != nullptr ? int(gi->AreGIOutputTexturesReady()) : -1, kitLights, sky);
        // The count goes up whichever way the test falls, and only after it was printed: the first
        // report is number 0, the next number 1. With loadAdditively at 2, report 0 loads scene 2
        // and report 1 quits.
        if (s_Reports++ == 0 && loadAdditively >= 0)
        {
            PlimoEngine::SceneManagement::SceneManager::LoadSceneAsync(
                loadAdditively, PlimoEngine::SceneManagement::LoadSceneMode::Additive);
            // Leaves the run alive so that the reporter in the loaded scene can report and end it.
            return;
        }
        PlimoEngine::Application::Quit();
    }
    friend struct brenic::Describe<RealtimeGIReporter>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::RealtimeGIReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests", "RealtimeGIReporter")
{
    d.Field("loadAdditively", &PlimoPlayerTests::RealtimeGIReporter::loadAdditively, brenic::kFieldPublic);
}
