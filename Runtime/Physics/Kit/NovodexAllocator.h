#pragma once

#include "Platform/PhysicsKit/PxFoundation.h"

// The kit's memory: 16-byte aligned blocks under the "Physics" label. Called from kit tasks too; the
// engine's allocation is thread-safe.
class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* ptr) override;
};

NovodexAllocator& GetNovodexAllocator();
