/*
 * Writes a scene's lightmap state to the console as text that is the same from run to run, for
 * comparison. All of it happens in Start: first the lightmap count, then the renderers, which are
 * collected, filtered, sorted and printed. The field loadAdditively then decides whether the run
 * ends or another scene is loaded on top.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace PlimoPlayerTests
{
// Reports, at its first frame, the active lightmap settings' lightmap count and the baked lightmap index of
// every lightmapped renderer by game object name, as "lightmap ..." lines. It may then load another
// scene additively (whose reporter reports again); it ends the run otherwise.
class LightmapSceneReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LightmapSceneReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { loadAdditively = -1; }
    // Index of the scene to load next. Any negative value means none, since 0 is itself a usable
    // index.
    int32_t loadAdditively;

private:
    void Start()
    {
        const LightmapSettings* settings = TryGetLightmapSettings();
        // Missing settings are logged as -1, to tell them from settings with 0 lightmaps.
        ConsolePrintf("lightmap count: %d\n", settings != nullptr ? int(settings->m_Lightmaps.size()) : -1);
        dynamic_array<::Object*> renderers(kMemTempAlloc);
        ::Object::FindObjectsOfType(Renderer::GetClassTypeRecord(), renderers);
        std::vector<std::pair<std::string, int>> lit;
        for (::Object* object : renderers)
        {
            const Renderer& renderer = *static_cast<Renderer*>(object);
            // Only indices below kNoLightmapIndex count as lightmapped. IsAttached is tested
            // before GetGameObject is called for the name.
            if (renderer.GetLightmapIndex(0) < kNoLightmapIndex && renderer.IsAttached())
                lit.emplace_back(renderer.GetGameObject().GetName(), int(renderer.GetLightmapIndex(0)));
        }
        // Pairs sort by name and then by index, so the output does not depend on the order in
        // which the renderers were found, even when names repeat.
        std::sort(lit.begin(), lit.end());
        for (const auto& [name, index] : lit)
            ConsolePrintf("lightmap index of %s: %d\n", name.c_str(), index);
        if (loadAdditively >= 0)
        {
            PlimoEngine::SceneManagement::SceneManager::LoadSceneAsync(
                loadAdditively, PlimoEngine::SceneManagement::LoadSceneMode::Additive);
            // Returns without quitting, because the load is asynchronous and the run has to go on
            // for it to finish. The end is then up to the loaded scene.
            return;
        }
        PlimoEngine::Application::Quit();
    }
    friend struct brenic::Describe<LightmapSceneReporter>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::LightmapSceneReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "LightmapSceneReporter")
{
    d.Field("loadAdditively", &PlimoPlayerTests::LightmapSceneReporter::loadAdditively, brenic::kFieldPublic);
}
