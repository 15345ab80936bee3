#include "Platform/Brenic/ClassLibrary/Action.h"

namespace
{
// Actions over any reference class share the body of the one over System.Object.
PLIMO_SHARED_GENERIC_DEFINITION(kAction1, brenic::kCorlibImage, "System", "Action`1",
                                System::Action<brenic::Ref<System::Object>>)
PLIMO_GENERIC_DEFINITION(kAction2, brenic::kCorlibImage, "System", "Action`2")
} // namespace

brenic::ClassRecord* brenic::ActionDefinition(int argumentCount)
{
    return argumentCount == 1 ? &kAction1 : &kAction2;
}
