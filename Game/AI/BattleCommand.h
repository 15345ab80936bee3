#pragma once

#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A planned step of a computer-controlled fighter: 0 walks the path, 1 acts on the target; any other
// type is consumed as an action that did nothing. It holds references, so it never crosses to native code.

namespace Marrowtide
{
class Character;

struct BattleCommand
{
    PLIMO_VALUE_TYPE(BattleCommand)
public:
    enum : int32_t
    {
        kMove = 0,
        kAct = 1,
    };

    int32_t type;
    brenic::Ref<System::Collections::Generic::List<PlimoEngine::Vector3>> path;
    brenic::Ref<Character> target;
};

// A position and a rotation, as a character's transform gives them.
struct Pose
{
    PLIMO_VALUE_TYPE(Pose)
public:
    static Pose New(float x, float y, float z, float rx, float ry, float rz, float rw)
    {
        return Pose{PlimoEngine::Vector3{x, y, z}, PlimoEngine::Quaternion{rx, ry, rz, rw}};
    }

    PlimoEngine::Vector3 position;
    PlimoEngine::Quaternion rotation;
};
} // namespace Marrowtide
