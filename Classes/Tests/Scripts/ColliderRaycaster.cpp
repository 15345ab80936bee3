/*
 * Counts Updates and, on the fifth, sends a fixed list of rays down through a helper that prints
 * one line for each. One more ray runs along a stack and has its hits counted, and then the
 * application is asked to quit. The casts pass nothing to each other, so their order decides only
 * the order of the log lines.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// Casts the scene's rays of the collider bundle in its fifth frame, logs what they hit as "cast <name>: ..."
// lines, and ends the run through Application.Quit.
class ColliderRaycaster : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ColliderRaycaster, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { updates = 0; }

private:
    void Update();
    static void Cast(const char* name, PlimoEngine::Vector3 origin, PlimoEngine::Vector3 direction,
                     int32_t mask, PlimoEngine::QueryTriggerInteraction triggers);
    // Updates run so far, starting from the 0 set in Ctor.
    int32_t updates;
};

void ColliderRaycaster::Cast(const char* name, PlimoEngine::Vector3 origin, PlimoEngine::Vector3 direction,
                             int32_t mask, PlimoEngine::QueryTriggerInteraction triggers)
{
    PlimoEngine::RaycastHit hit{};
    // The hit is read only after Raycast returns true; on a miss the zeroed struct is left alone
    // and "none" is printed. The 100 units reach from y 10 down to y -90.
    if (!PlimoEngine::Physics::Raycast(origin, direction, hit, 100.0f, mask, triggers))
    {
        ConsolePrintf("cast %s: none\n", name);
        return;
    }
    ConsolePrintf("cast %s: distance %.3f normal (%.3f, %.3f, %.3f)\n", name, hit.m_Distance, hit.m_Normal.x,
                  hit.m_Normal.y, hit.m_Normal.z);
}

void ColliderRaycaster::Update()
{
    // The count goes on past 5, so the casts run once even if further Updates follow the Quit.
    if (++updates != 5)
        return;
    using PlimoEngine::QueryTriggerInteraction;
    using PlimoEngine::Vector3;
    const Vector3 down{0, -1, 0};
    Cast("ground", Vector3{1000, 10, 0}, down, -1, QueryTriggerInteraction::Ignore);
    // This ray and the next differ only in the trigger argument, so a difference between their
    // lines comes from that alone.
    Cast("trigger collide", Vector3{1005, 10, 0}, down, -1, QueryTriggerInteraction::Collide);
    Cast("trigger ignore", Vector3{1005, 10, 0}, down, -1, QueryTriggerInteraction::Ignore);
    Cast("capsule all layers", Vector3{995, 10, 0}, down, -1, QueryTriggerInteraction::Ignore);
    // The mask has one bit per layer: -1 sets them all, and ~(1 << 8) is 0xFFFFFEFF, all but bit
    // 8.
    Cast("capsule without layer 8", Vector3{995, 10, 0}, down, ~(1 << 8), QueryTriggerInteraction::Ignore);
    // Same x and z as the "ground" ray, but starting at y -1 instead of 10.
    Cast("inside ground", Vector3{1000, -1, 0}, down, -1, QueryTriggerInteraction::Ignore);
    const PlimoEngine::Ray throughStack = PlimoEngine::Ray::New(Vector3{1000, 5, 15}, Vector3{0, 0, 1});
    ConsolePrintf("cast stack: %d hits\n", int(PlimoEngine::Physics::RaycastAll(
                                                   throughStack, 100.0f, -1, QueryTriggerInteraction::Ignore)
                                                   ->GetLength()));
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ColliderRaycaster, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ColliderRaycaster")
{
    d.Field("updates", &PlimoPlayerTests::ColliderRaycaster::updates);
}
