/*
 * The position is rebuilt from two public fields on each callback and nothing is remembered
 * between calls, so a changed field takes effect at the next call. The description block registers
 * the fields and the callback by name.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Takes the Animator's root motion itself: in each "OnAnimatorMove" it puts its transform at (x, 0, z)
// and logs "animator move frame <count>".
class AnimatorMoveHolder : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AnimatorMoveHolder, PlimoEngine::MonoBehaviour)
public:
    float x;
    float z;

    void OnAnimatorMove()
    {
        // The height is written as 0 along with x and z, so any vertical motion is dropped too: x
        // 2 and z 3 give (2, 0, 3).
        get_transform()->set_position(PlimoEngine::Vector3{x, 0, z});
        // The text takes 20 characters and an int at most 11, so 64 bytes leave room to spare.
        char line[64];
        std::snprintf(line, sizeof line, "animator move frame %d", PlimoEngine::Time::get_frameCount());
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::AnimatorMoveHolder, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "AnimatorMoveHolder")
{
    d.Field("x", &PlimoPlayerTests::AnimatorMoveHolder::x, brenic::kFieldPublic);
    d.Field("z", &PlimoPlayerTests::AnimatorMoveHolder::z, brenic::kFieldPublic);
    d.Method("OnAnimatorMove", &PlimoPlayerTests::AnimatorMoveHolder::OnAnimatorMove);
}
