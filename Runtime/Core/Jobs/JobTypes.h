#pragma once

#include <cstdint>

struct JobGroup;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, unsigned index);

// Marks the completion of one scheduled job group. The version is the group's version once complete;
// the group may since have been recycled, which the version tells apart. {null, 0} is the empty fence.
struct JobDoneFence
{
    JobGroup* group = nullptr;
    uint32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
};

// One entry of a job list: a function and its own user data.
struct JobListEntry
{
    JobFunc function;
    void* userData;
};
