/*
 * Builds sample levels by editing the level's JSON as text, then runs the player on them in a
 * bundle and reads back the frame it saves. The level functions take or return the whole level as
 * one string, so their edits stack on each other. Each edit looks for an exact fragment with its
 * original value, so a light has to be copied from the sun before the sun itself is changed. The
 * capture serializes the finished text, starts the player and turns failures into an assertion
 * result that carries the player's output or the read error.
 */
#include "Classes/Tests/PlayerDeferredScenes.h"

#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include "Platform/EAGL/EAGLFrameSink.h"

#include <gtest/gtest.h>

std::string TestManagers()
{
    return GlobalManagersWithAssembly("PlimoPlayerTests.dll");
}

// Object 303 holds the camera's settings and object 302 its transform. The path is stored as
// given, even where the player will not use it, as with path 3 on an orthographic camera.
std::string SampleLevelOnPath(int path, bool perspective)
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    ReplaceInSampleObject(level, 303, R"({"name": "m_RenderingPath", "type": "int", "value": -1})",
                          R"({"name": "m_RenderingPath", "type": "int", "value": )" + std::to_string(path) +
                              "}");
    if (perspective)
    {
        ReplaceInSampleObject(level, 303,
                              R"({"name": "orthographic", "type": "bool", "align": true, "value": true})",
                              R"({"name": "orthographic", "type": "bool", "align": true, "value": false})");
        // 0.25881904 and 0.96592583 are the sine and cosine of 15 degrees, a 30 degree tilt about
        // x. The position below is 10 * sin 30 = 5 up and 10 * cos 30 = 8.660254 back, so the
        // camera still faces the origin from 10 units away.
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                              R"("value": {"x": 0.25881904, "y": 0, "z": 0, "w": 0.96592583})");
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": -10})",
                              R"("value": {"x": 0, "y": 5, "z": -8.660254})");
    }
    return level;
}

// The ids firstId to firstId + 2 must be free in the level. Position, rotation and color are whole
// "value" fragments that replace the sun's, while range is the bare number.
void AddLocalLight(std::string& level, int firstId, int type, const std::string& position,
                   const std::string& rotation, const std::string& color, const std::string& range)
{
    const auto objectLine = [&](int id)
    {
        // The comma after the id keeps 520 from matching an object numbered 5200. An object is
        // taken as one line of the text.
        const std::string start = "{\"localIdentifier\": " + std::to_string(id) + ",";
        const size_t at = level.find(start);
        EXPECT_NE(at, std::string::npos) << id;
        return level.substr(at, level.find('\n', at) - at);
    };
    std::string gameObject = objectLine(520), transform = objectLine(521), light = objectLine(522);
    // Kept unedited, to find the sun's place in the level once the copy has changed.
    const std::string sunLight = light;
    const auto ids = [&](std::string& line)
    {
        for (int id = 520; id <= 522; ++id)
            for (const std::string& form : {"\"localIdentifier\": " + std::to_string(id) + ",",
                                            "\"pathID\": " + std::to_string(id) + "}"})
            {
                const size_t at = line.find(form);
                if (at != std::string::npos)
                {
                    std::string renamed = form;
                    // The 3 is the length of the old id: with firstId 5200, 521 becomes 5201.
                    renamed.replace(renamed.find(std::to_string(id)), 3, std::to_string(firstId + id - 520));
                    line.replace(at, form.size(), renamed);
                }
            }
    };
    // A call renames just the first match of each form in a line, so three passes cover an id
    // referred to up to three times.
    for (std::string* line : {&gameObject, &transform, &light})
        for (int pass = 0; pass < 3; ++pass)
            ids(*line);
    gameObject = Replaced(gameObject, R"("value": "Sun")", R"("value": "Local light")");
    transform = Replaced(transform, R"("value": {"x": 0.4226183, "y": 0, "z": 0, "w": 0.9063078})", rotation);
    transform = Replaced(transform, R"("value": {"x": 0, "y": 3, "z": 0})", position);
    light = Replaced(light, R"("name": "m_Type", "type": "int", "value": 1})",
                     R"("name": "m_Type", "type": "int", "value": )" + std::to_string(type) + "}");
    light = Replaced(light, R"("value": {"r": 1, "g": 1, "b": 1, "a": 1})", color);
    light = Replaced(light, R"("name": "m_Intensity", "type": "float", "value": 1})",
                     R"("name": "m_Intensity", "type": "float", "value": 3})");
    light = Replaced(light, R"("name": "m_Range", "type": "float", "value": 10})",
                     R"("name": "m_Range", "type": "float", "value": )" + range + "}");
    light = Replaced(light, R"("name": "m_SpotAngle", "type": "float", "value": 30})",
                     R"("name": "m_SpotAngle", "type": "float", "value": 70})");
    light = Replaced(light, R"("value": {"m_Type": 1, "m_Resolution": -1)",
                     R"("value": {"m_Type": 0, "m_Resolution": -1)");
    const size_t after = level.find(sunLight) + sunLight.size();
    // No commas are added here: the copied lines bring their own line ends.
    level.insert(after, "\n  " + gameObject + "\n  " + transform + "\n  " + light);
}

std::string SceneOfThreeLights(int path)
{
    std::string level = SampleLevelOnPath(path, true);
    AddLocalLight(level, 5200, 2, R"("value": {"x": -2, "y": 1, "z": -1})",
                  R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                  R"("value": {"r": 1, "g": 0.2, "b": 0.1, "a": 1})", "4");
    // The first light took 5200 to 5202, so this one starts at 5203. Its rotation is 90 degrees
    // about x, pointing the spot straight down.
    AddLocalLight(level, 5203, 0, R"("value": {"x": 2, "y": 3, "z": -1})",
                  R"("value": {"x": 0.7071068, "y": 0, "z": 0, "w": 0.7071068})",
                  R"("value": {"r": 0.2, "g": 0.4, "b": 1, "a": 1})", "6");
    // The sun is dimmed and turned after both copies, which search for its original intensity and
    // rotation.
    ReplaceInSampleObject(level, 522, R"("name": "m_Intensity", "type": "float", "value": 1})",
                          R"("name": "m_Intensity", "type": "float", "value": 0.8})");
    // The sun turned 60 degrees about the vertical: the crate's shadow falls on the ground to its right.
    ReplaceInSampleObject(level, 521, R"("value": {"x": 0.4226183, "y": 0, "z": 0, "w": 0.9063078})",
                          R"("value": {"x": 0.36599, "y": 0.45315, "z": -0.21131, "w": 0.78488})");
    return level;
}

testing::AssertionResult CaptureDeferredFrame(const std::string& name, const std::string& level,
                                              DeferredFrame& frame, const std::string& managers,
                                              const std::string& sharedAssets)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    if (!sharedAssets.empty())
        files["sharedassets0.assets"] = Serialize(sharedAssets);
    files["globalgamemanagers"] = Serialize(managers);
    // The quit on frame 5 leaves frame 3 time to be captured.
    files["level0"] = Serialize(WithQuitAtFrame(level, 5));
    const fs::path bundle = MakeBundle(name, files, false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run =
        RunPlayer(bundle, "-frames 30 -capture-frame 3 -capture-file '" + png.string() + "'");
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    // Checked apart from the exit status, so that a run which ends normally still fails if it
    // logged this message.
    if (run.output.find("Attempting to release") != std::string::npos)
        return testing::AssertionFailure() << run.output;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error))
        return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}
