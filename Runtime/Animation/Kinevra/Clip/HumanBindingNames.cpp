#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <algorithm>
#include <cstdlib>

namespace kinevra
{
namespace
{
struct BindingID
{
    uint32_t index;
    uint32_t id;
};

const char* const kGoalBones[] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
const char* const kTDoFBones[] = {"Spine",        "Chest",         "UpperChest",   "Neck",
                                  "LeftUpperLeg", "RightUpperLeg", "LeftShoulder", "RightShoulder"};
const char* const kFingers[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerMuscles[] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
const char* const kBodyMuscles[] = {"Spine Front-Back",
                                    "Spine Left-Right",
                                    "Spine Twist Left-Right",
                                    "Chest Front-Back",
                                    "Chest Left-Right",
                                    "Chest Twist Left-Right",
                                    "UpperChest Front-Back",
                                    "UpperChest Left-Right",
                                    "UpperChest Twist Left-Right",
                                    "Neck Nod Down-Up",
                                    "Neck Tilt Left-Right",
                                    "Neck Turn Left-Right",
                                    "Head Nod Down-Up",
                                    "Head Tilt Left-Right",
                                    "Head Turn Left-Right",
                                    "Left Eye Down-Up",
                                    "Left Eye In-Out",
                                    "Right Eye Down-Up",
                                    "Right Eye In-Out",
                                    "Jaw Close",
                                    "Jaw Left-Right",
                                    "Left Upper Leg Front-Back",
                                    "Left Upper Leg In-Out",
                                    "Left Upper Leg Twist In-Out",
                                    "Left Lower Leg Stretch",
                                    "Left Lower Leg Twist In-Out",
                                    "Left Foot Up-Down",
                                    "Left Foot Twist In-Out",
                                    "Left Toes Up-Down",
                                    "Right Upper Leg Front-Back",
                                    "Right Upper Leg In-Out",
                                    "Right Upper Leg Twist In-Out",
                                    "Right Lower Leg Stretch",
                                    "Right Lower Leg Twist In-Out",
                                    "Right Foot Up-Down",
                                    "Right Foot Twist In-Out",
                                    "Right Toes Up-Down",
                                    "Left Shoulder Down-Up",
                                    "Left Shoulder Front-Back",
                                    "Left Arm Down-Up",
                                    "Left Arm Front-Back",
                                    "Left Arm Twist In-Out",
                                    "Left Forearm Stretch",
                                    "Left Forearm Twist In-Out",
                                    "Left Hand Down-Up",
                                    "Left Hand In-Out",
                                    "Right Shoulder Down-Up",
                                    "Right Shoulder Front-Back",
                                    "Right Arm Down-Up",
                                    "Right Arm Front-Back",
                                    "Right Arm Twist In-Out",
                                    "Right Forearm Stretch",
                                    "Right Forearm Twist In-Out",
                                    "Right Hand Down-Up",
                                    "Right Hand In-Out"};
static_assert(sizeof(kBodyMuscles) / sizeof(kBodyMuscles[0]) == 55, "55 body muscles");

// Static storage without a constructor: lookups before the build find nothing.
dynamic_array<core::string>* s_Names = nullptr;
BindingID s_IDs[kHumanBindingCount];
bool s_IDsBuilt = false;

void AddAxes(dynamic_array<core::string>& names, const core::string& prefix, const char* axes)
{
    for (const char* axis = axes; *axis != '\0'; ++axis)
    {
        core::string name(prefix);
        name += '.';
        name += *axis;
        names.push_back(name);
    }
}

void ReleaseAtExit()
{
    ReleaseHumanBindingNames();
}
} // namespace

void BuildHumanBindingNames()
{
    if (s_Names == nullptr)
    {
        s_Names = PLIMO_NEW(dynamic_array<core::string>, kMemAnimation)(kMemAnimation);
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            std::atexit(&ReleaseAtExit);
        }
    }
    dynamic_array<core::string>& names = *s_Names;
    names.clear();
    names.reserve(kHumanBindingCount);
    AddAxes(names, "MotionT", "xyz");
    AddAxes(names, "MotionQ", "xyzw");
    AddAxes(names, "RootT", "xyz");
    AddAxes(names, "RootQ", "xyzw");
    for (const char* bone : kGoalBones)
    {
        AddAxes(names, core::string(bone) + "T", "xyz");
        AddAxes(names, core::string(bone) + "Q", "xyzw");
    }
    for (const char* muscle : kBodyMuscles)
        names.push_back(core::string(muscle));
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : kFingers)
            for (const char* muscle : kFingerMuscles)
                names.push_back(core::string(hand) + finger + "." + muscle);
    for (const char* bone : kTDoFBones)
        AddAxes(names, core::string(bone) + "TDOF", "xyz");

    for (uint32_t i = 0; i < kHumanBindingCount; ++i)
        s_IDs[i] = {i, ComputeCRC32(names[i].c_str(), names[i].size())};
    std::sort(s_IDs, s_IDs + kHumanBindingCount,
              [](const BindingID& a, const BindingID& b) { return a.id < b.id; });
    s_IDsBuilt = true;
}

void ReleaseHumanBindingNames()
{
    if (s_Names != nullptr)
        PLIMO_DELETE(s_Names, kMemAnimation);
    s_Names = nullptr;
}

const core::string* GetHumanBindingNames()
{
    return s_Names != nullptr ? s_Names->data() : nullptr;
}

uint32_t GetHumanBindingNameCount()
{
    return s_Names != nullptr ? static_cast<uint32_t>(s_Names->size()) : 0;
}

uint32_t FindHumanBindingIndex(uint32_t id)
{
    if (!s_IDsBuilt)
        return 0xFFFFFFFFu;
    // Linear on purpose: it runs while binding, never per frame.
    for (const BindingID& entry : s_IDs)
        if (entry.id == id)
            return entry.index;
    return 0xFFFFFFFFu;
}
} // namespace kinevra
