/*
 * Checks two lookups keyed by GLContextLevel: the display name, which changes while -force-clamped
 * is on the command line, and the version numbers with their shader capability mask. Both tests
 * walk a table of sample levels and stream the level into the expectations, so a failure shows
 * which row broke.
 */
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

#include <gtest/gtest.h>

#include <string>

TEST(ContextLevelGLES, NamesWithAndWithoutForceClamped)
{
    struct Case
    {
        GLContextLevel level;
        const char* name;
        const char* clamped;
    };
    // With the switch on, the suffix goes inside the closing bracket; kContextLevelNone is the
    // exception and keeps the same text.
    const Case cases[] = {
        {kContextLevelNone, " <OpenGL>", " <OpenGL>"},
        {kContextLevelES20, " <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>"},
        {kContextLevelES31AEP, " <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>"},
        {kContextLevelGL45, " <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetContextLevelName(c.level), c.name) << c.level;
        // The plain name has to be read before the switch is set, and the next row relies on it
        // being gone again.
        ScopedCommandLine line({"-force-clamped"});
        EXPECT_STREQ(GetContextLevelName(c.level), c.clamped) << c.level;
    }
}

TEST(ContextLevelGLES, InfoByLevel)
{
    struct Case
    {
        GLContextLevel level;
        ContextLevelInfo info;
    };
    const Case cases[] = {
        {kContextLevelNone, {0, 0, 0}},        {kContextLevelES20, {2, 0, 0xE3}},
        {kContextLevelES30, {3, 0, 0xFF7}},    {kContextLevelES31AEP, {3, 1, 0xCFF7}},
        {kContextLevelGL41, {4, 1, 0x233FFF}}, {kContextLevelGL45, {4, 5, 0x23FFFF}},
    };
    for (const Case& c : cases)
    {
        const ContextLevelInfo& info = GetContextLevelInfo(c.level);
        EXPECT_EQ(info.major, c.info.major) << c.level;
        EXPECT_EQ(info.minor, c.info.minor) << c.level;
        EXPECT_EQ(info.shaderCapsFlags, c.info.shaderCapsFlags) << c.level;
    }
}
