/*
 * Counts frames in Update and, on the fifth, sends three rays one after another through the static
 * helper Cast, which prints one line per ray whether it hits or not. Quit is requested after the
 * last cast, so the lines come out in the order quad, cube, skewed.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// Casts at the mesh collider bundle's quad and convex cube in its fifth frame, logs each hit as a
// "mesh cast <name>: ..." line with its face ID, and ends the run through Application.Quit.
class MeshColliderRaycaster : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MeshColliderRaycaster, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { updates = 0; }

private:
    void Update();
    static void Cast(const char* name, PlimoEngine::Vector3 origin, PlimoEngine::Vector3 direction);
    int32_t updates;
};

void MeshColliderRaycaster::Cast(const char* name, PlimoEngine::Vector3 origin, PlimoEngine::Vector3 direction)
{
    PlimoEngine::RaycastHit hit{};
    // The ray reaches 100 units, a mask of -1 has every layer bit set, and trigger colliders are
    // passed over.
    if (!PlimoEngine::Physics::Raycast(origin, direction, hit, 100.0f, -1,
                                       PlimoEngine::QueryTriggerInteraction::Ignore))
    {
        ConsolePrintf("mesh cast %s: none\n", name);
        return;
    }
    ConsolePrintf("mesh cast %s: face %d distance %.3f normal (%.3f, %.3f, %.3f)\n", name, int(hit.m_FaceID),
                  hit.m_Distance, hit.m_Normal.x, hit.m_Normal.y, hit.m_Normal.z);
}

void MeshColliderRaycaster::Update()
{
    // The count goes on past 5, so the casts run once even if more frames follow the quit request.
    if (++updates != 5)
        return;
    using PlimoEngine::Vector3;
    Cast("quad", Vector3{1999.75f, 0.25f, -5}, Vector3{0, 0, 1});
    // Straight down from y = 5, the distance is 5 minus the height hit: a face at y = 0.5 logs
    // 4.500.
    Cast("cube", Vector3{2010, 5, 0}, Vector3{0, -1, 0});
    Cast("skewed", Vector3{2020, 5, 0}, Vector3{0, -1, 0});
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::MeshColliderRaycaster, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "MeshColliderRaycaster")
{
    d.Field("updates", &PlimoPlayerTests::MeshColliderRaycaster::updates);
}
