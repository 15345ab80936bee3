/*
 * Turns a fixed list of names into a shared lookup table of name and CRC-32 pairs.
 * GetValueNameTable fills the table on first use and hands out a const reference to it.
 * GetValueNameID goes through the same call, so an ID can be asked for without any set-up step.
 */
#include "Runtime/Animation/Kinevra/Values/ValueNameTable.h"

#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>
#include <mutex>

namespace kinevra
{
namespace
{
// Position matters: the header's constants index this list, so "GravityWeight" has to stay at 43
// and "DynamicCurve" at 102. A new name also needs kValueNameCount raised. With fewer names than
// the count, the remaining pointers would be null and strlen in Build would read through them.
const char* const kValueNames[kValueNameCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

ValueNameTable s_Table;
std::once_flag s_Built;

void Build()
{
    for (int i = 0; i < kValueNameCount; ++i)
        s_Table.entries[i] =
            ValueName{ComputeCRC32(kValueNames[i], std::strlen(kValueNames[i])), kValueNames[i]};
}
} // namespace

const ValueNameTable& GetValueNameTable()
{
    // Threads that arrive during the first call wait here until Build has finished, so none of
    // them reads a half-filled table.
    std::call_once(s_Built, Build);
    return s_Table;
}

uint32_t GetValueNameID(int index)
{
    return GetValueNameTable().entries[index].id;
}
} // namespace kinevra
