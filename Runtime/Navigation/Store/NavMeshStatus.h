#pragma once

#include <cstdint>

// The result word of the navigation store and queries: three outcome bits above detail bits that can
// go with any outcome. Failure is the sign bit.
typedef uint32_t NavMeshStatus;

const NavMeshStatus kNavMeshFailure = 0x80000000u;
const NavMeshStatus kNavMeshSuccess = 0x40000000u;
const NavMeshStatus kNavMeshInProgress = 0x20000000u;
const NavMeshStatus kNavMeshWrongMagic = 0x00000001u;
const NavMeshStatus kNavMeshWrongVersion = 0x00000002u;
const NavMeshStatus kNavMeshOutOfMemory = 0x00000004u;
const NavMeshStatus kNavMeshInvalidParam = 0x00000008u;
const NavMeshStatus kNavMeshBufferTooSmall = 0x00000010u;
const NavMeshStatus kNavMeshOutOfNodes = 0x00000020u;
const NavMeshStatus kNavMeshPartialResult = 0x00000040u;
const NavMeshStatus kNavMeshStatusDetailMask = 0x00FFFFFFu;

inline bool NavMeshStatusFailed(NavMeshStatus status)
{
    return (status & kNavMeshFailure) != 0;
}
inline bool NavMeshStatusSucceeded(NavMeshStatus status)
{
    return (status & kNavMeshSuccess) != 0;
}
inline bool NavMeshStatusInProgress(NavMeshStatus status)
{
    return (status & kNavMeshInProgress) != 0;
}
inline bool NavMeshStatusDetail(NavMeshStatus status, NavMeshStatus detail)
{
    return (status & detail) != 0;
}
