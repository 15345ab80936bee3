#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Receives "OnAnimatorIK" on the animator's object and logs "animator ik frame <n> layer <layer> r (x, y,
// z, w)" with the local rotation the object at scene path "bone" holds then; it then turns that bone
// back to identity, which only a later write of the pose undoes.
class AnimatorIKLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AnimatorIKLogger, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<System::String> bone;

    void OnAnimatorIK(int32_t layer)
    {
        brenic::Ref<PlimoEngine::GameObject> found = PlimoEngine::GameObject::Find(bone);
        char line[192];
        if (!found)
            std::snprintf(line, sizeof line, "animator ik frame %d layer %d missing",
                          PlimoEngine::Time::get_frameCount(), layer);
        else
        {
            brenic::Ref<PlimoEngine::Transform> transform = found->get_transform();
            const PlimoEngine::Quaternion r = transform->get_localRotation();
            std::snprintf(line, sizeof line, "animator ik frame %d layer %d r (%.4f, %.4f, %.4f, %.4f)",
                          PlimoEngine::Time::get_frameCount(), layer, r.x, r.y, r.z, r.w);
            transform->set_localRotation(PlimoEngine::Quaternion::New(0, 0, 0, 1));
        }
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::AnimatorIKLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests", "AnimatorIKLogger")
{
    d.Field("bone", &PlimoPlayerTests::AnimatorIKLogger::bone, brenic::kFieldPublic);
    d.Method("OnAnimatorIK", &PlimoPlayerTests::AnimatorIKLogger::OnAnimatorIK);
}
