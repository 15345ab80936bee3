#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

namespace PlimoPlayerTests
{
namespace AI = PlimoEngine::AI;
using PlimoEngine::Vector3;

// Reports, at its first frame, the path across the gap of its scene's baked navigation and the settings
// of an agent type the project lacks, each as a "nav ..." line. It may load another scene additively
// (then it leaves the run to that scene's reporter), or unload the scene of a build index and report the
// path once more in the next frame; it ends the run otherwise.
class NavigationSceneReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NavigationSceneReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        loadAdditively = -1;
        unload = -1;
        pending = 0;
    }
    int32_t loadAdditively;
    int32_t unload;

private:
    static void LogPath(const char* when)
    {
        brenic::Ref<AI::NavMeshPath> path = brenic::New<AI::NavMeshPath>();
        if (!AI::NavMesh::CalculatePath(Vector3{1, 0, 2}, Vector3{11, 0, 2}, -1, path))
        {
            ConsolePrintf("nav path %s: none\n", when);
            return;
        }
        ConsolePrintf("nav path %s: %s, corners", when,
                      path->get_status() == AI::NavMeshPathStatus::PathComplete ? "complete"
                                                                                : "not complete");
        brenic::Ref<brenic::Array<Vector3>> corners = path->get_corners();
        for (int32_t i = 0; i < corners->GetLength(); ++i)
            ConsolePrintf(" (%.2f %.2f %.2f)", double(corners->Data()[i].x), double(corners->Data()[i].y),
                          double(corners->Data()[i].z));
        ConsolePrintf("\n");
    }
    void Start()
    {
        LogPath("at start");
        ConsolePrintf("nav settings of type 5: agent type %d\n",
                      int(AI::NavMesh::GetSettingsByID(5).get_agentTypeID()));
        if (loadAdditively >= 0)
        {
            PlimoEngine::SceneManagement::SceneManager::LoadSceneAsync(
                loadAdditively, PlimoEngine::SceneManagement::LoadSceneMode::Additive);
            return;
        }
        if (unload >= 0)
        {
            // Scripts have no unloading call yet: the scene manager is asked directly.
            RuntimeSceneManager& scenes = GetSceneManager();
            for (size_t i = 0; i < scenes.GetSceneCount(); ++i)
                if (scenes.GetSceneAt(i)->GetBuildIndex() == unload)
                {
                    ConsolePrintf("nav unloading scene %d: %s\n", int(unload),
                                  scenes.UnloadScene(scenes.GetSceneAt(i)) ? "true" : "false");
                    break;
                }
            pending = 1;
            return;
        }
        PlimoEngine::Application::Quit();
    }
    void Update()
    {
        if (pending == 0)
            return;
        pending = 0;
        ConsolePrintf("nav scenes loaded: %d\n", int(GetSceneManager().GetSceneCount()));
        LogPath("after unloading");
        PlimoEngine::Application::Quit();
    }
    int32_t pending;
    friend struct brenic::Describe<NavigationSceneReporter>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NavigationSceneReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "NavigationSceneReporter")
{
    d.Field("loadAdditively", &PlimoPlayerTests::NavigationSceneReporter::loadAdditively,
            brenic::kFieldPublic);
    d.Field("unload", &PlimoPlayerTests::NavigationSceneReporter::unload, brenic::kFieldPublic);
    d.Field("pending", &PlimoPlayerTests::NavigationSceneReporter::pending);
}
