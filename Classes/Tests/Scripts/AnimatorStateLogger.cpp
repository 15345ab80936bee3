#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Logs in each update, before the animation stages of the frame, layer 0 of the Animator on the object
// "target" names: "animator frame <n> current <short name hash> <normalized time> next <short name hash>
// <trigger>" (the next hash 0 outside a transition, the trigger the bool value of "trigger"). At frame
// triggerFrame it then sets "trigger"; at quitAtFrame it quits.
class AnimatorStateLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AnimatorStateLogger, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        triggerFrame = -1;
        quitAtFrame = 100;
    }
    brenic::Ref<System::String> target;
    brenic::Ref<System::String> trigger;
    int32_t triggerFrame;
    int32_t quitAtFrame;

private:
    void Update()
    {
        const int32_t frame = PlimoEngine::Time::get_frameCount();
        brenic::Ref<PlimoEngine::GameObject> found = PlimoEngine::GameObject::Find(target);
        brenic::Ref<PlimoEngine::Animator> animator =
            found ? found->GetComponent<PlimoEngine::Animator>() : brenic::Ref<PlimoEngine::Animator>();
        char line[192];
        if (!animator)
            std::snprintf(line, sizeof line, "animator frame %d missing", frame);
        else
        {
            const int32_t hash = trigger ? PlimoEngine::Animator::StringToHash(trigger) : 0;
            const PlimoEngine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
            const PlimoEngine::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(0);
            const bool set = trigger && animator->GetBool(hash);
            std::snprintf(line, sizeof line, "animator frame %d current %d %.4f next %d %d", frame,
                          current.get_shortNameHash(), static_cast<double>(current.get_normalizedTime()),
                          next.get_shortNameHash(), set ? 1 : 0);
            if (frame == triggerFrame)
                animator->SetTrigger(hash);
        }
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
        if (frame == quitAtFrame)
            PlimoEngine::Application::Quit();
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::AnimatorStateLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "AnimatorStateLogger")
{
    d.Field("target", &PlimoPlayerTests::AnimatorStateLogger::target, brenic::kFieldPublic);
    d.Field("trigger", &PlimoPlayerTests::AnimatorStateLogger::trigger, brenic::kFieldPublic);
    d.Field("triggerFrame", &PlimoPlayerTests::AnimatorStateLogger::triggerFrame, brenic::kFieldPublic);
    d.Field("quitAtFrame", &PlimoPlayerTests::AnimatorStateLogger::quitAtFrame, brenic::kFieldPublic);
}
