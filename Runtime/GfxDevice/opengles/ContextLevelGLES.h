#pragma once

#include <cstdint>

// The GL context level: four OpenGL ES levels and eight desktop core levels; 0 until one is chosen.
typedef int32_t GLContextLevel;
enum : int32_t
{
    kContextLevelNone = 0,
    kContextLevelES20 = 1,
    kContextLevelES30 = 2,
    kContextLevelES31 = 3,
    kContextLevelES31AEP = 4,
    kContextLevelGL32 = 5,
    kContextLevelGL33 = 6,
    kContextLevelGL40 = 7,
    kContextLevelGL41 = 8,
    kContextLevelGL42 = 9,
    kContextLevelGL43 = 10,
    kContextLevelGL44 = 11,
    kContextLevelGL45 = 12,
    kContextLevelCount = 13,
};

struct ContextLevelInfo
{
    int32_t major;
    int32_t minor;
    // The shader feature bits a context of this level starts with.
    uint32_t shaderCapsFlags;
};

inline bool IsContextLevelES(GLContextLevel level)
{
    return level >= kContextLevelES20 && level <= kContextLevelES31AEP;
}
inline bool IsContextLevelES3(GLContextLevel level)
{
    return level >= kContextLevelES30 && level <= kContextLevelES31AEP;
}
inline bool IsContextLevelDesktop(GLContextLevel level)
{
    return level >= kContextLevelGL32 && level <= kContextLevelGL45;
}
inline bool IsContextLevelInRange(GLContextLevel level, GLContextLevel first, GLContextLevel last)
{
    return level >= first && level <= last;
}

// Out-of-range levels answer level 0's row.
const ContextLevelInfo& GetContextLevelInfo(GLContextLevel level);
// The display name of the device's creation line; "force-clamped" on the command line (read on every
// call) gives levels 1 to 12 their "(no extensions)" names.
const char* GetContextLevelName(GLContextLevel level);
