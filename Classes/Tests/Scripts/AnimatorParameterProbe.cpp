/*
 * Checks one float parameter by a round trip through the Animator: the name is hashed, the value
 * written under that hash and read back under it, and a second read uses an independent hash. All
 * of it happens within a single Update, which builds one log line whichever branch it takes and
 * then asks the application to quit.
 */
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
// In its first update finds the object "target" names, sets its Animator's float parameter "parameter" to
// "value" by hash and logs what GetFloat answers for it and for the hash "missingHash", then quits.
class AnimatorParameterProbe : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AnimatorParameterProbe, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { missingHash = 1234; }
    brenic::Ref<System::String> target;
    brenic::Ref<System::String> parameter;
    float value;
    int32_t missingHash;

private:
    void Update()
    {
        brenic::Ref<PlimoEngine::GameObject> found = PlimoEngine::GameObject::Find(target);
        // A missing object and an object without an Animator both leave a null reference here, so
        // they share the "no animator" line.
        brenic::Ref<PlimoEngine::Animator> animator =
            found ? found->GetComponent<PlimoEngine::Animator>() : brenic::Ref<PlimoEngine::Animator>();
        char line[160];
        if (!animator)
            std::snprintf(line, sizeof line, "probe: no animator");
        else
        {
            // The write and the read use this same hash, so the first number shows what the
            // Animator kept for the parameter.
            const int32_t hash = PlimoEngine::Animator::StringToHash(parameter);
            animator->SetFloat(hash, value);
            const float read = animator->GetFloat(hash);
            const float missing = animator->GetFloat(missingHash);
            // Four decimals are printed, so 0.25 appears as 0.2500. A very long parameter name is
            // cut at the buffer's size, and the numbers after it are lost first.
            std::snprintf(line, sizeof line, "probe: %s %.4f, hash %d %.4f",
                          brenic::Strings::ToUtf8(parameter).c_str(), read, missingHash, missing);
        }
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
        // No flag marks the probe as done; running once rests on this quit.
        PlimoEngine::Application::Quit();
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::AnimatorParameterProbe, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "AnimatorParameterProbe")
{
    d.Field("target", &PlimoPlayerTests::AnimatorParameterProbe::target, brenic::kFieldPublic);
    d.Field("parameter", &PlimoPlayerTests::AnimatorParameterProbe::parameter, brenic::kFieldPublic);
    d.Field("value", &PlimoPlayerTests::AnimatorParameterProbe::value, brenic::kFieldPublic);
    d.Field("missingHash", &PlimoPlayerTests::AnimatorParameterProbe::missingHash, brenic::kFieldPublic);
}
