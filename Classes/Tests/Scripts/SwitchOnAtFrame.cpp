/*
 * Compares the player's frame count with a stored number in each Update and, on the frame where
 * they agree, switches on up to two things and logs the frame.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// In the Update of frame atFrame: activates its target game object and enables its behaviour (either may
// be unset), logging "SwitchOnAtFrame: <frame>".
class SwitchOnAtFrame : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SwitchOnAtFrame, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { atFrame = 5; }
    brenic::Ref<PlimoEngine::GameObject> target;
    brenic::Ref<PlimoEngine::Behaviour> behaviour;
    int32_t atFrame;

private:
    void Update()
    {
        // This is the player's count and not a count of this script's updates. With atFrame at 5,
        // a script whose first Update comes in frame 8 switches nothing on.
        const int32_t frame = PlimoEngine::Time::get_frameCount();
        if (frame != atFrame)
            return;
        // The object is activated before the behaviour is enabled, so a behaviour that sits on the
        // target is enabled on an object already switched on.
        if (target)
            target->SetActive(true);
        if (behaviour)
            behaviour->set_enabled(true);
        ConsolePrintf("SwitchOnAtFrame: %d\n", frame);
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::SwitchOnAtFrame, kPlimoPlayerTestsImage, "PlimoPlayerTests", "SwitchOnAtFrame")
{
    d.Field("target", &PlimoPlayerTests::SwitchOnAtFrame::target, brenic::kFieldPublic)
        .Field("behaviour", &PlimoPlayerTests::SwitchOnAtFrame::behaviour, brenic::kFieldPublic)
        .Field("atFrame", &PlimoPlayerTests::SwitchOnAtFrame::atFrame, brenic::kFieldPublic);
}
