// The sample shaders as the player loads them: the built-in ones from "plimo default resources" and the
// level's own, headless and on Mesa's OpenGL ES device.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Anything the shader system or the device says about a shader or its programs (the device's list of
// extensions names shaders too, so the words are the messages' own).
bool SaysAnythingAboutShaders(const std::string& output)
{
    return MentionsAnyOf(output, {"Shader ", "shader '", "shader data", "shader blob", "GpuProgram",
                                  "ShaderProgram", ".shader", "shader:"});
}

TEST(PlayerShaders, BothSampleBundlesLoadTheirShadersSilently)
{
    for (const fs::path& bundle : LooseAndPacked(PLIMO_SAMPLE_BUNDLE))
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 5");
        EXPECT_EQ(0, run.status) << bundle << "\n" << run.output;
        EXPECT_FALSE(SaysAnythingAboutShaders(run.output)) << bundle << "\n" << run.output;
    }
}

// Without the built-in shaders the player says so once and runs on.
TEST(PlayerShaders, MissingBuiltinShadersAreReported)
{
    BundleFiles files = SampleFiles();
    DataDescription resources;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(
        ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "plimo default resources.json"), resources, error))
        << error;
    resources.objects.erase(std::remove_if(resources.objects.begin(), resources.objects.end(),
                                           [](const DescribedObject& object)
                                           { return object.classID == 48; }),
                            resources.objects.end());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteDataDescription(resources, bytes));
    files["plimo default resources"] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    const PlayerRun run = RunPlayer(MakeBundle("NoBuiltinShaders", files, false), "-batchmode -frames 3");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find(
                  "The resource Internal-ErrorShader.shader could not be loaded from the resource file!"),
              std::string::npos)
        << run.output;
}

// On Mesa the device runs OpenGL ES 3.0 (API level 2, shader platform 9): every sample shader's program
// compiles and links, which the device would report otherwise.
TEST(PlayerShaders, SampleShadersBuildOnMesa)
{
    UseMesa();
    const PlayerRun run = RunPlayer(fs::path(PLIMO_SAMPLE_BUNDLE), "-frames 3");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("Context level  <OpenGL ES 3.0>"), std::string::npos) << run.output;
    EXPECT_FALSE(SaysAnythingAboutShaders(run.output)) << run.output;
}
} // namespace
