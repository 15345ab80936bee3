/*
 * Maps a context level to its GL version, starting shader feature bits and display name through
 * one constant table. Both public lookups go through Row, so they treat a bad level alike.
 */
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

#include "Runtime/Core/Utilities/CommandLine.h"

namespace
{
struct ContextLevelRow
{
    const char* name;
    const char* clampedName;
    ContextLevelInfo info;
};

// Indexed directly by level, so the rows must stay in the order of the kContextLevel values: level
// 3 reads the fourth row, ES 3.1 with version {3, 1}.
const ContextLevelRow kContextLevels[kContextLevelCount] = {
    {" <OpenGL>", " <OpenGL>", {0, 0, 0}},
    {" <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>", {2, 0, 0xE3}},
    {" <OpenGL ES 3.0>", " <OpenGL ES 3.0 (no extensions)>", {3, 0, 0xFF7}},
    {" <OpenGL ES 3.1>", " <OpenGL ES 3.1 (no extensions)>", {3, 1, 0xCFF7}},
    {" <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>", {3, 1, 0xCFF7}},
    {" <OpenGL 3.2>", " <OpenGL 3.2 (no extensions)>", {3, 2, 0x201FFF}},
    {" <OpenGL 3.3>", " <OpenGL 3.3 (no extensions)>", {3, 3, 0x201FFF}},
    {" <OpenGL 4.0>", " <OpenGL 4.0 (no extensions)>", {4, 0, 0x201FFF}},
    {" <OpenGL 4.1>", " <OpenGL 4.1 (no extensions)>", {4, 1, 0x233FFF}},
    {" <OpenGL 4.2>", " <OpenGL 4.2 (no extensions)>", {4, 2, 0x233FFF}},
    {" <OpenGL 4.3>", " <OpenGL 4.3 (no extensions)>", {4, 3, 0x23FFFF}},
    {" <OpenGL 4.4>", " <OpenGL 4.4 (no extensions)>", {4, 4, 0x23FFFF}},
    {" <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>", {4, 5, 0x23FFFF}},
};

const ContextLevelRow& Row(GLContextLevel level)
{
    // Both ends are checked because the level is signed: -1 and 13 alike fall back to row 0.
    return kContextLevels[level >= 0 && level < kContextLevelCount ? level : kContextLevelNone];
}
} // namespace

const ContextLevelInfo& GetContextLevelInfo(GLContextLevel level)
{
    return Row(level).info;
}

const char* GetContextLevelName(GLContextLevel level)
{
    const ContextLevelRow& row = Row(level);
    return HasCommandLineArgument("force-clamped") ? row.clampedName : row.name;
}
