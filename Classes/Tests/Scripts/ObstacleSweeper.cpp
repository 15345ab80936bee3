#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>

namespace PlimoPlayerTests
{
using PlimoEngine::Vector3;

// Moves its game object along z at `speed` units per second up to `toZ`, reporting every frame, before it
// moves, one line "sweeper <frame> <x> <z>": where the navigation saw it this frame.
class ObstacleSweeper : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ObstacleSweeper, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        speed = 1;
        toZ = 0;
        frames = 0;
    }
    float speed;
    float toZ;

private:
    void Update()
    {
        ++frames;
        brenic::Ref<PlimoEngine::Transform> transform = get_transform();
        Vector3 at = transform->get_position();
        ConsolePrintf("sweeper %d %.4f %.4f\n", int(frames), double(at.x), double(at.z));
        at.z = std::min(at.z + speed * PlimoEngine::Time::get_deltaTime(), toZ);
        transform->set_position(at);
    }
    int32_t frames;
    friend struct brenic::Describe<ObstacleSweeper>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ObstacleSweeper, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ObstacleSweeper")
{
    using S = PlimoPlayerTests::ObstacleSweeper;
    d.Field("speed", &S::speed, brenic::kFieldPublic);
    d.Field("toZ", &S::toZ, brenic::kFieldPublic);
    d.Field("frames", &S::frames);
}
