/*
 * Turns the two particle messages into log lines, one for each call, with no state kept between
 * them. The handlers are reached through the method names described at the end, so the log shows
 * which messages arrived, in which frame and in what order.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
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
// Logs each particle message its game object receives, with the frame and the other game object's name.
class ParticleMessageLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ParticleMessageLogger, PlimoEngine::MonoBehaviour)
public:
    void Ctor() {}

private:
    // The other object may be null, in which case its name is logged as "none" and get_name is not
    // called on it.
    void OnParticleCollision(brenic::Ref<PlimoEngine::GameObject> other)
    {
        char line[256];
        // The converted names are temporaries that live until this statement ends, so their c_str
        // pointers stay valid for the whole call. Lines over 255 characters are cut.
        std::snprintf(line, sizeof line, "ParticleMessageLogger %s: OnParticleCollision frame %d other %s",
                      brenic::Strings::ToUtf8(get_gameObject()->get_name()).c_str(),
                      PlimoEngine::Time::get_frameCount(),
                      other ? brenic::Strings::ToUtf8(other->get_name()).c_str() : "none");
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
    // This message brings no other object, so only the receiver's name and the frame can be
    // logged.
    void OnParticleTrigger()
    {
        char line[256];
        std::snprintf(line, sizeof line, "ParticleMessageLogger %s: OnParticleTrigger frame %d",
                      brenic::Strings::ToUtf8(get_gameObject()->get_name()).c_str(),
                      PlimoEngine::Time::get_frameCount());
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ParticleMessageLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ParticleMessageLogger")
{
    // Both handlers are private, so they are described here under their names; renaming one means
    // changing its string as well.
    d.Method("OnParticleCollision", &PlimoPlayerTests::ParticleMessageLogger::OnParticleCollision);
    d.Method("OnParticleTrigger", &PlimoPlayerTests::ParticleMessageLogger::OnParticleTrigger);
}
