/*
 * Turns two stored references into text once, at Start, and prints them on one line with the
 * script's own tag, so that a log shows which object each reference was joined to.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <string>

namespace PlimoPlayerTests
{
// Logs in its Start what its stored references hold, as "ReferenceReporter <tag>: target <game object's
// name> peer <peer's tag>" ("null" for a null reference).
class ReferenceReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ReferenceReporter, PlimoEngine::MonoBehaviour)
public:
    int32_t tag;
    brenic::Ref<PlimoEngine::GameObject> target;
    brenic::Ref<ReferenceReporter> peer;

private:
    void Start()
    {
        // The reference is tested first, so the name is asked only of a target that is set.
        const core::string name = target ? brenic::Strings::ToUtf8(target->get_name()) : core::string("null");
        // Reads the peer's stored field directly, so the result does not depend on whether the
        // peer's Start has run. With tag 1, no target and a peer of tag 2 the line reads
        // "ReferenceReporter 1: target null peer 2".
        const core::string peerTag = peer ? core::string(std::to_string(peer->tag).c_str()) : core::string("null");
        ConsolePrintf("ReferenceReporter %d: target %s peer %s\n", int(tag), name.c_str(), peerTag.c_str());
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ReferenceReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ReferenceReporter")
{
    d.Field("tag", &PlimoPlayerTests::ReferenceReporter::tag, brenic::kFieldPublic)
        .Field("target", &PlimoPlayerTests::ReferenceReporter::target, brenic::kFieldPublic)
        .Field("peer", &PlimoPlayerTests::ReferenceReporter::peer, brenic::kFieldPublic);
}
