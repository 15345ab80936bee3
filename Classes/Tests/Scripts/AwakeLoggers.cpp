/*
 * Two script classes with identical bodies print their tag on waking, so the order of the console
 * lines gives the order in which the objects woke.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace PlimoPlayerTests
{
// Logs "Awake <tag>" as it wakes. Two classes, since an execution order belongs to a script's class.
class AwakeLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AwakeLogger, PlimoEngine::MonoBehaviour)
public:
    int32_t tag;

private:
    void Awake() { ConsolePrintf("Awake %d\n", tag); }
};

class OtherAwakeLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(OtherAwakeLogger, PlimoEngine::MonoBehaviour)
public:
    int32_t tag;

private:
    // The text matches AwakeLogger's exactly, so only the tag tells the objects apart in the log;
    // 1 and 2 print "Awake 1" and "Awake 2".
    void Awake() { ConsolePrintf("Awake %d\n", tag); }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::AwakeLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests", "AwakeLogger")
{
    d.Field("tag", &PlimoPlayerTests::AwakeLogger::tag, brenic::kFieldPublic);
}

// The field is registered per class, so a change to one description has to be repeated in the
// other.
PLIMO_DESCRIBE(PlimoPlayerTests::OtherAwakeLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests", "OtherAwakeLogger")
{
    d.Field("tag", &PlimoPlayerTests::OtherAwakeLogger::tag, brenic::kFieldPublic);
}
