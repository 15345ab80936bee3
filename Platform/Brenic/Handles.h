#pragma once

#include <cstdint>

namespace System
{
class Object;
}

// Collector handles: how engine memory, which the collector does not scan, holds managed objects.
// Strong handles keep their object alive; weak ones read null once it was collected.

namespace brenic
{
inline constexpr uint32_t kNoHandle = 0xffffffffu;

// A null object gives kNoHandle.
uint32_t NewStrongHandle(System::Object* object);
uint32_t NewWeakHandle(System::Object* object);
// Null for kNoHandle, a freed handle or a collected weak target.
System::Object* GetHandleTarget(uint32_t handle);
void FreeHandle(uint32_t handle);
} // namespace brenic
