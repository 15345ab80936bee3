#include "Runtime/GfxDevice/opengles/GlslSourcePatchGLES.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Str(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

GlslStageSourcesGLES Split(const char* source)
{
    GlslStageSourcesGLES stages;
    SplitGlslStages(core::string(source), stages);
    return stages;
}
} // namespace

// The common text goes before the vertex and fragment bodies; every stage is trimmed of blanks, line
// breaks and tabs at both ends.
TEST(GlslStageSplit, CommonTextPrefixesVertexAndFragment)
{
    const GlslStageSourcesGLES stages = Split("#version 300 es\n"
                                              "#ifdef VERTEX\n  void v(){}\t\n#endif\n"
                                              "#ifdef FRAGMENT\nvoid f(){}\n#endif\n");
    EXPECT_EQ(Str(stages.vertex), "#version 300 es\n\n  void v(){}");
    EXPECT_EQ(Str(stages.fragment), "#version 300 es\n\nvoid f(){}");
    EXPECT_EQ(Str(stages.geometry), "");
    EXPECT_EQ(Str(stages.hull), "");
    EXPECT_EQ(Str(stages.domain), "");
}

// Without a VERTEX block the vertex source is the common text alone, and all blank when that is blank.
TEST(GlslStageSplit, MissingVertexBlockLeavesTheCommonTextOrNothing)
{
    EXPECT_EQ(Str(Split("#version 300 es\n#ifdef FRAGMENT\nvoid f(){}\n#endif\n").vertex), "#version 300 es");
    EXPECT_EQ(Str(Split(" \n#ifdef FRAGMENT\nvoid f(){}\n#endif\n\t").vertex), "");
}

// A body starts with the line break after its name: one of two characters gets no common text, a
// longer one does.
TEST(GlslStageSplit, ShortOptionalStageBodiesGoWithoutTheCommonText)
{
    const GlslStageSourcesGLES stages = Split("#version 310 es\n"
                                              "#ifdef HULL\nh#endif\n"
                                              "#ifdef DOMAIN\nddd#endif\n"
                                              "#ifdef GEOMETRY\n\n#endif\n");
    EXPECT_EQ(Str(stages.hull), "h");
    EXPECT_EQ(Str(stages.domain), "#version 310 es\n\nddd");
    EXPECT_EQ(Str(stages.geometry), "");
}

// The line goes after every leading blank, "#" line, "//" line and block comment (also one opened on
// a directive line), before the first statement.
TEST(GlslPreamble, InsertionFollowsDirectivesAndComments)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#version 300 es\nprecision x;", "#version 300 es\nLINE\nprecision x;"},
        {"// header\n/* licence\n spans */ #version 300 es\r\nout vec4 c;",
         "// header\n/* licence\n spans */ #version 300 es\r\nLINE\nout vec4 c;"},
        {"#define A /* a\nlong comment */ 1\nvoid main(){}",
         "#define A /* a\nlong comment */ 1\nLINE\nvoid main(){}"},
        {"void main(){}", "LINE\nvoid main(){}"},
        {"#version 300 es", "#version 300 esLINE\n"},
        {"/* never closed", "/* never closedLINE\n"},
    };
    for (const auto& c : cases)
    {
        core::string text(c.text);
        InsertAfterGlslPreamble(text, "LINE\n");
        EXPECT_EQ(Str(text), c.expected) << c.text;
    }
}

// A text declaring a default float precision anywhere keeps it; one declaring none gets highp or
// mediump as the device allows.
TEST(GlslPreamble, DefaultPrecisionOnlyWhenAbsent)
{
    const struct
    {
        const char* text;
        bool high;
        const char* expected;
    } cases[] = {
        {"#version 300 es\nvoid main(){}", true, "#version 300 es\nprecision highp float;\nvoid main(){}"},
        {"/* c */\n#version 300 es\nvoid main(){}", false,
         "/* c */\n#version 300 es\nprecision mediump float;\nvoid main(){}"},
        {"#version 300 es\nvoid main(){}\nprecision mediump float;", true,
         "#version 300 es\nvoid main(){}\nprecision mediump float;"},
        {"#version 300 es\nprecision highp float;\n", false, "#version 300 es\nprecision highp float;\n"},
    };
    for (const auto& c : cases)
    {
        core::string text(c.text);
        AddDefaultFloatPrecision(text, c.high);
        EXPECT_EQ(Str(text), c.expected) << c.text;
    }
}

// The directive naming the external-image extension is emptied up to its line break; a text that
// names it without an "#extension" before it is left as it was.
TEST(GlslExternalImagePatch, DirectiveLineIsEmptiedOnlyWhenThereIsOne)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#version 100\n#extension GL_OES_EGL_image_external : require\nvoid main(){}",
         "#version 100\n\nvoid main(){}"},
        {"#extension GL_A : enable\n#extension GL_OES_EGL_image_external : enable",
         "#extension GL_A : enable\n"},
        {"// uses GL_OES_EGL_image_external\nvoid main(){}",
         "// uses GL_OES_EGL_image_external\nvoid main(){}"},
        {"void main(){}", "void main(){}"},
    };
    for (const auto& c : cases)
    {
        core::string text(c.text);
        RemoveExternalImageExtension(text);
        EXPECT_EQ(Str(text), c.expected) << c.text;
    }
}

TEST(GlslClipDistances, MarkerNumbersAreOred)
{
    EXPECT_EQ(ReadClipDistanceMask(core::string("HLSLcc_ClipDistances_1 x HLSLcc_ClipDistances_6;")), 7u);
    EXPECT_EQ(ReadClipDistanceMask(core::string("HLSLcc_ClipDistances_x")), 0u);
    EXPECT_EQ(ReadClipDistanceMask(core::string("gl_ClipDistance[0]")), 0u);
}
