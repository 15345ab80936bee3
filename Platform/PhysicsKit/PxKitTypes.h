#pragma once

#include <cstdint>

// Stands in for the value types of the physics kit, version 3.3.3, which every creation call checks.
namespace physx
{
typedef uint8_t PxU8;
typedef uint16_t PxU16;
typedef uint32_t PxU32;
typedef int16_t PxI16;
typedef int32_t PxI32;
typedef float PxReal;

// The version every creation call checks.
constexpr PxU32 PX_PHYSICS_VERSION = 0x03030300;

struct PxVec3
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f;
    PxVec3() = default;
    PxVec3(PxReal ax, PxReal ay, PxReal az) : x(ax), y(ay), z(az) {}
};

struct PxQuat
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct PxTransform
{
    PxVec3 p;
    PxQuat q;
};

// Four words the engine's filter shader reads; the kit never interprets them.
struct PxFilterData
{
    PxU32 word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

struct PxTolerancesScale
{
    PxReal length = 1.0f;
    PxReal mass = 1000.0f;
    PxReal speed = 10.0f;
};

// Bit masks over an enum, as the kit's flag sets.
template <typename Enum, typename Storage>
struct PxFlags
{
    Storage bits = 0;
    PxFlags() = default;
    PxFlags(Enum e) : bits(static_cast<Storage>(e)) {}
    explicit PxFlags(Storage b, int) : bits(b) {}
    bool isSet(Enum e) const { return (bits & static_cast<Storage>(e)) == static_cast<Storage>(e); }
    PxFlags& operator|=(Enum e)
    {
        bits |= static_cast<Storage>(e);
        return *this;
    }
    PxFlags operator|(Enum e) const
    {
        return PxFlags(static_cast<Storage>(bits | static_cast<Storage>(e)), 0);
    }
    PxFlags& clear(Enum e)
    {
        bits &= static_cast<Storage>(~static_cast<Storage>(e));
        return *this;
    }
    operator Storage() const { return bits; }
};
} // namespace physx
