#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
namespace AI = PlimoEngine::AI;
using PlimoEngine::Vector3;

// Stands on a carving obstacle. At frame `restFrames` it logs the path on the ground from (fromX, fromZ)
// to (toX, toZ) ("carved path: n corners (x z) ...") and a sample at its own position ("carved sample:
// hit x z"), then disables the obstacle; the next frame it logs the path again ("open path: ...") and
// ends the run.
class CarvedPathReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CarvedPathReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        restFrames = 0;
        fromX = fromZ = toX = toZ = 0;
        frames = 0;
    }
    int32_t restFrames;
    float fromX;
    float fromZ;
    float toX;
    float toZ;

private:
    void LogPath(const char* name)
    {
        brenic::Ref<AI::NavMeshPath> path = brenic::New<AI::NavMeshPath>();
        if (!AI::NavMesh::CalculatePath(Vector3{fromX, 0, fromZ}, Vector3{toX, 0, toZ}, -1, path))
        {
            ConsolePrintf("%s: none\n", name);
            return;
        }
        brenic::Ref<brenic::Array<Vector3>> corners = path->get_corners();
        ConsolePrintf("%s: %d corners", name, int(corners->GetLength()));
        for (int32_t i = 0; i < corners->GetLength(); ++i)
            ConsolePrintf(" (%.3f %.3f)", double(corners->Data()[i].x), double(corners->Data()[i].z));
        ConsolePrintf("\n");
    }
    void Update()
    {
        ++frames;
        if (frames == restFrames)
        {
            LogPath("carved path");
            const Vector3 at = get_transform()->get_position();
            AI::NavMeshHit hit{};
            const bool found = AI::NavMesh::SamplePosition(at, hit, 5.0f, -1);
            ConsolePrintf("carved sample: %s %.3f %.3f\n", found ? "hit" : "miss",
                          double(hit.get_position().x), double(hit.get_position().z));
            GetComponent<AI::NavMeshObstacle>()->set_enabled(false);
        }
        else if (frames == restFrames + 1)
        {
            LogPath("open path");
            PlimoEngine::Application::Quit();
        }
    }
    int32_t frames;
    friend struct brenic::Describe<CarvedPathReporter>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::CarvedPathReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "CarvedPathReporter")
{
    using S = PlimoPlayerTests::CarvedPathReporter;
    d.Field("restFrames", &S::restFrames, brenic::kFieldPublic);
    d.Field("fromX", &S::fromX, brenic::kFieldPublic);
    d.Field("fromZ", &S::fromZ, brenic::kFieldPublic);
    d.Field("toX", &S::toX, brenic::kFieldPublic);
    d.Field("toZ", &S::toZ, brenic::kFieldPublic);
    d.Field("frames", &S::frames);
}
