/*
 * Polls one stored reference each frame and prints the answer even when it is unchanged, so the
 * log shows between which two frames the object went away.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// Logs in every Update whether its stored game object still exists, as "ObjectPresenceLogger <tag> at
// <Time.time>: present" or "...: gone".
class ObjectPresenceLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ObjectPresenceLogger, PlimoEngine::MonoBehaviour)
public:
    // Printed in each line, which tells several loggers in one log apart.
    int32_t tag;
    brenic::Ref<PlimoEngine::GameObject> target;

private:
    void Update()
    {
        // Asks the engine whether the object exists rather than testing the reference for null,
        // since a reference can outlast the object it points to.
        const bool present = PlimoEngine::Object::op_Implicit(brenic::Ref<PlimoEngine::Object>(target));
        ConsolePrintf("ObjectPresenceLogger %d at %.4f: %s\n", int(tag),
                      static_cast<double>(PlimoEngine::Time::get_time()), present ? "present" : "gone");
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ObjectPresenceLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ObjectPresenceLogger")
{
    d.Field("tag", &PlimoPlayerTests::ObjectPresenceLogger::tag, brenic::kFieldPublic)
        .Field("target", &PlimoPlayerTests::ObjectPresenceLogger::target, brenic::kFieldPublic);
}
