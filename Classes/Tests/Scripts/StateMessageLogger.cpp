/*
 * Passes the three state callbacks to one static formatter that differs only in the message word,
 * so enter, update and exit lines share one layout and can be compared field by field. Nothing is
 * kept between calls, so the order of the lines is the order of the callbacks.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/StateMachineBehaviour.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// A behaviour of a controller's state: logs "state <message> frame <n> layer <layer> state <short name
// hash> <normalized time>" for each enter, update and exit the animator sends it.
class StateMessageLogger : public PlimoEngine::StateMachineBehaviour
{
    PLIMO_CLASS(StateMessageLogger, PlimoEngine::StateMachineBehaviour)
public:
    // The animator is left unnamed in the callbacks because the log line takes everything it needs
    // from the state info and the layer.
    void OnStateEnter(brenic::Ref<PlimoEngine::Animator>, PlimoEngine::AnimatorStateInfo info, int32_t layer) override
    {
        Log("enter", info, layer);
    }
    void OnStateUpdate(brenic::Ref<PlimoEngine::Animator>, PlimoEngine::AnimatorStateInfo info, int32_t layer) override
    {
        Log("update", info, layer);
    }
    void OnStateExit(brenic::Ref<PlimoEngine::Animator>, PlimoEngine::AnimatorStateInfo info, int32_t layer) override
    {
        Log("exit", info, layer);
    }

private:
    static void Log(const char* message, const PlimoEngine::AnimatorStateInfo& info, int32_t layer)
    {
        char line[160];
        // The hash is printed as a signed number and so may show a minus sign. An enter in frame
        // 12 on layer 0 with hash -5 at time 0.25 gives "state enter frame 12 layer 0 state -5
        // 0.2500".
        std::snprintf(line, sizeof line, "state %s frame %d layer %d state %d %.4f", message,
                      PlimoEngine::Time::get_frameCount(), layer, info.get_shortNameHash(),
                      static_cast<double>(info.get_normalizedTime()));
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
};
} // namespace PlimoPlayerTests

// The body is empty because the class has no fields to register.
PLIMO_DESCRIBE(PlimoPlayerTests::StateMessageLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "StateMessageLogger")
{
}
