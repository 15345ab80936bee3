/*
 * Checks extension lookup and the extension strings against a fake driver whose entry points
 * answer from a plain list of names. Each test fills the driver or overrides one slot, then passes
 * its table with a context level to the function under test. Level ES 2.0 reads the single string
 * and ES 3.0 the indexed list, so several tests ask both.
 */
#include "Runtime/GfxDevice/Testing/FakeDriverGLES.h"
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include <gtest/gtest.h>

// At level 1 a name counts only as a whole blank-separated entry, wherever it occurs.
TEST(QueryExtension, LevelOneMatchesWholeEntriesOnly)
{
    struct Case
    {
        std::vector<std::string> extensions;
        const char* name;
        bool present;
    };
    // In the first row the name first turns up inside GL_EXT_sRGB_write_control, so a search that
    // gave up at that partial hit would miss the whole entry at the end.
    const Case cases[] = {
        {{"GL_EXT_sRGB_write_control", "GL_OES_depth24", "GL_EXT_sRGB"}, "GL_EXT_sRGB", true},
        {{"GL_EXT_sRGB_write_control"}, "GL_EXT_sRGB", false},
        {{"GL_EXT_sRGB"}, "GL_EXT_sRGB", true},
        {{"GL_OES_GL_EXT_sRGB"}, "GL_EXT_sRGB", false},
        {{"GL_OES_depth24", "GL_EXT_sRGB", "GL_EXT_sRGB_write_control"}, "GL_EXT_sRGB", true},
        {{}, "GL_EXT_sRGB", false},
        {{"GL_EXT_sRGB"}, "", false},
    };
    for (const Case& c : cases)
    {
        FakeDriverGLES driver;
        driver.extensions = c.extensions;
        const EntryPointsGLES gl = driver.Table();
        EXPECT_EQ(QueryExtension(gl, kContextLevelES20, c.name), c.present)
            << c.name << " in " << c.extensions.size();
        // The indexed list compares exactly too.
        EXPECT_EQ(QueryExtension(gl, kContextLevelES30, c.name), c.present) << c.name;
    }
}

TEST(QueryExtension, NoExtensionsOnTheCommandLineAnswersFalse)
{
    FakeDriverGLES driver;
    driver.extensions = {"GL_EXT_debug_label"};
    const EntryPointsGLES gl = driver.Table();
    // In force until the test ends. The driver does list the name, so only the switch can turn the
    // answers to false.
    ScopedCommandLine line({"-no-extensions"});
    EXPECT_FALSE(QueryExtension(gl, kContextLevelES20, "GL_EXT_debug_label"));
    EXPECT_FALSE(QueryExtension(gl, kContextLevelES30, "GL_EXT_debug_label"));
}

TEST(QueryExtension, NullExtensionStringAtLevelOneAnswersFalse)
{
    FakeDriverGLES driver;
    EntryPointsGLES gl = driver.Table();
    gl.glGetString = [](GLenum) -> const GLubyte* { return nullptr; };
    EXPECT_FALSE(QueryExtension(gl, kContextLevelES20, "GL_EXT_sRGB"));
}

TEST(GetExtensionsString, LevelOneCopiesTheStringOthersJoinTheIndexedList)
{
    FakeDriverGLES driver;
    driver.extensions = {"GL_A", "GL_B"};
    const EntryPointsGLES gl = driver.Table();
    EXPECT_STREQ(GetExtensionsString(gl, kContextLevelES20).c_str(), "GL_A GL_B");
    // The join puts a blank before every entry, the first included, hence the leading blank.
    EXPECT_STREQ(GetExtensionsString(gl, kContextLevelES30).c_str(), " GL_A GL_B");
    EXPECT_STREQ(GetGLString(gl, kGLStringRenderer), "Fake Renderer");
    EXPECT_EQ(GetGLString(gl, 4), nullptr);
}
