/*
 * Builds the ordered list of human binding names and a table that leads from the CRC32 of a name
 * back to its place in that list. BuildHumanBindingNames has to run before the getters or the
 * lookup give results. Releasing frees the names only: the id table stays, so
 * FindHumanBindingIndex still answers afterwards while the getters return null and 0. The statics
 * have no lock, so a build or release must not overlap with their use.
 */
#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"

#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <algorithm>
#include <cstdlib>

namespace kinevra
{
namespace
{
// Sorting by id moves entries out of name order, so each one carries its index.
struct BindingID
{
    uint32_t index;
    uint32_t id;
};

const char* const kGoalBones[] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
const char* const kTDoFBoneNames[] = {"Spine",        "Chest",         "UpperChest",   "Neck",
                                      "LeftUpperLeg", "RightUpperLeg", "LeftShoulder", "RightShoulder"};
const char* const kFingers[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerMuscles[] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// Static storage without a constructor: lookups before the build find nothing.
dynamic_array<core::string>* s_Names = nullptr;
BindingID s_IDs[kHumanBindingCount];
bool s_IDsBuilt = false;

// Adds one name per character of axes: "MotionT" with "xyz" gives MotionT.x, MotionT.y and
// MotionT.z.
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
        // Outlives a release, so building again does not register the exit handler twice.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            std::atexit(&ReleaseAtExit);
        }
    }
    dynamic_array<core::string>& names = *s_Names;
    // A repeated build refills the same list instead of appending to it.
    names.clear();
    names.reserve(kHumanBindingCount);
    // The order of these calls defines the binding indices: MotionT starts at 0, MotionQ at 3,
    // RootT at 7, RootQ at 10, the goals at 14 and the muscles at 14 + 4 * 7 = 42. Reordering
    // would change the meaning of stored index arrays.
    AddAxes(names, "MotionT", "xyz");
    AddAxes(names, "MotionQ", "xyzw");
    AddAxes(names, "RootT", "xyz");
    AddAxes(names, "RootQ", "xyzw");
    for (const char* bone : kGoalBones)
    {
        AddAxes(names, core::string(bone) + "T", "xyz");
        AddAxes(names, core::string(bone) + "Q", "xyzw");
    }
    // The body's muscles are named as the muscle space names them.
    for (int32_t muscle = 0; muscle < kHumanDoFCount; ++muscle)
        names.push_back(core::string(MuscleName(muscle)));
    // Gives 2 * 5 * 4 = 40 names, the first being "LeftHand.Thumb.1 Stretched".
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : kFingers)
            for (const char* muscle : kFingerMuscles)
                names.push_back(core::string(hand) + finger + "." + muscle);
    for (const char* bone : kTDoFBoneNames)
        AddAxes(names, core::string(bone) + "TDOF", "xyz");

    // Reads exactly kHumanBindingCount names, so the groups above must add up to that constant.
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
    // Lets a later build allocate a new list, and a second release, such as the one at exit, find
    // nothing to free.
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

// The id must be the CRC32 of the exact name, as computed in the build; an unknown id gives
// 0xFFFFFFFF.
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
