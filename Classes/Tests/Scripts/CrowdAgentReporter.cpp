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

// Sends the NavMeshAgent of its game object to (x, y, z) at its first frame when `walk` is set, and
// reports every frame one line "crowd <label> <frame> <position> <forward x z> <velocity x z>". The
// reporter with quitAtFrame set ends the run at that frame.
class CrowdAgentReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CrowdAgentReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        label = 0;
        walk = 0;
        quitAtFrame = 0;
        x = y = z = 0;
        frames = 0;
    }
    int32_t label;
    int32_t walk;
    int32_t quitAtFrame;
    float x, y, z;

private:
    void Start()
    {
        if (walk != 0)
            GetComponent<AI::NavMeshAgent>()->SetDestination(Vector3{x, y, z});
    }
    void Update()
    {
        ++frames;
        brenic::Ref<PlimoEngine::Transform> transform = get_transform();
        const Vector3 at = transform->get_position();
        const Vector3 forward = transform->get_forward();
        const Vector3 velocity = GetComponent<AI::NavMeshAgent>()->get_velocity();
        ConsolePrintf("crowd %d %d %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", int(label), int(frames),
                      double(at.x), double(at.y), double(at.z), double(forward.x), double(forward.z),
                      double(velocity.x), double(velocity.z));
        if (quitAtFrame != 0 && frames == quitAtFrame)
            PlimoEngine::Application::Quit();
    }
    int32_t frames;
    friend struct brenic::Describe<CrowdAgentReporter>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::CrowdAgentReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "CrowdAgentReporter")
{
    using R = PlimoPlayerTests::CrowdAgentReporter;
    d.Field("label", &R::label, brenic::kFieldPublic);
    d.Field("walk", &R::walk, brenic::kFieldPublic);
    d.Field("quitAtFrame", &R::quitAtFrame, brenic::kFieldPublic);
    d.Field("x", &R::x, brenic::kFieldPublic);
    d.Field("y", &R::y, brenic::kFieldPublic);
    d.Field("z", &R::z, brenic::kFieldPublic);
    d.Field("frames", &R::frames);
}
