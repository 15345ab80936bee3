#pragma once

#include "Runtime/Core/Threads/ThreadSharedData.h"

// The shared-record base named after the record's own type; the counting is ThreadSharedData's.
template <class T>
class ThreadSharedObject : public ThreadSharedData
{
public:
    explicit ThreadSharedObject(MemLabelIdentifier label) : ThreadSharedData(label) {}
};
