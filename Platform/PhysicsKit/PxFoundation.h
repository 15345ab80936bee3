#pragma once

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <cstddef>

// Stands in for the physics kit's foundation: the process's one allocator and error callback, through
// which every byte and every message of the kit goes.
namespace physx
{
struct PxErrorCode
{
    enum Enum : PxI32
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1,
    };
};

class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() = default;
    // 16-byte aligned; the kit treats null as out of memory.
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxFoundation
{
public:
    // Codes outside the mask are not reported.
    void setErrorLevel(PxErrorCode::Enum mask) { m_ErrorLevel = mask; }
    PxErrorCode::Enum getErrorLevel() const { return m_ErrorLevel; }
    PxAllocatorCallback& getAllocatorCallback() const { return *m_Allocator; }
    PxErrorCallback& getErrorCallback() const { return *m_ErrorCallback; }
    // Refused (reported) while a physics object exists.
    void release();

    // Kit-internal: a message through the error callback when the level lets it pass.
    void report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errorCallback);

private:
    PxAllocatorCallback* m_Allocator;
    PxErrorCallback* m_ErrorCallback;
    PxErrorCode::Enum m_ErrorLevel;
};

// Null for a version other than PX_PHYSICS_VERSION, while a foundation exists, or when creations are
// switched to fail.
PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator,
                                 PxErrorCallback& errorCallback);
// The foundation, null without one.
PxFoundation* PxGetFoundation();
} // namespace physx
