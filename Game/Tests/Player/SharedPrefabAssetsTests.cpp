// A character prefab placed by a scene with its assets in the bundle's shared file, in the real player on
// llvmpipe: the scene file leaves the figure's meshes, clips, avatar, controller and sounds to the shared
// file and is drawn exactly as the same scene holding them itself.
#include "Classes/Tests/PlayerTestBundles.h"
#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// The warden's prefab, its assets numbered from 100000 and its objects from 150000.
std::string SharedWardenEntry(bool shared)
{
    // The two variants differ by the "shared" key alone. The sources path has to fit in the 512
    // bytes with the rest, as snprintf would cut off the entry's closing braces.
    char entry[512];
    std::snprintf(entry, sizeof(entry),
                  R"({"prefab": {"file": "%s/Characters/warden.json", "identifiers": 150000, "assets": 100000, "position": [0, 0, 0]%s}})",
                  PLIMO_GAME_SOURCES, shared ? R"(, "shared": "sharedassets0.assets")" : "");
    return entry;
}

// An orthographic camera looking down at 40 degrees from the south onto the warden, and the frame pacer.
std::string SharedWardenScene(bool shared)
{
    // The camera sits 10 units from a point 0.9 above the warden's origin, raised by the tilt: 0.9
    // + 10 sin 40 is about 7.33 for y, and 10 cos 40 about 7.66 for z.
    const double tilt = 40 * 3.14159265358979 / 180;
    char at[128];
    std::snprintf(at, sizeof(at), R"("value":{"x":0,"y":%g,"z":%g}})", 0.9 + 10 * std::sin(tilt), 10 * std::cos(tilt));
    // The closing braces pick out the position: the rotation's value also begins with three zeros
    // but goes on to w.
    std::string camera = Replaced(SceneObject(9001, "Main Camera", {9003}), R"("value":{"x":0,"y":0,"z":0}})", at);
    // A pitch of 40 degrees, then half a turn about y: the parts are cos 20 and -sin 20, from half
    // the tilt, so a change of the tilt has to be made here too.
    camera = Replaced(camera, R"("value":{"x":0,"y":0,"z":0,"w":1})", R"("value":{"x":0,"y":0.93969262,"z":-0.34202014,"w":0})");
    camera = Replaced(camera, R"("m_Tag","type":"UInt16","value":0)", R"("m_Tag","type":"UInt16","value":5)");
    // Identifier 9003 is the component listed for object 9001 above. The background of 0.1, 0.15,
    // 0.2 is what the test expects as the bytes 26, 38, 51, so the two change together.
    const std::string lens = R"({"classID": 20, "className": "Camera", "version": 2, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 9001}}, {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}, {"name": "m_ClearFlags", "type": "unsigned int", "value": 2}, {"name": "m_BackGroundColor", "type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, {"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "value": {"r": 0.1, "g": 0.15, "b": 0.2, "a": 1}}, {"name": "m_NormalizedViewPortRect", "type": "Rectf", "version": 2, "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "width", "type": "float"}, {"name": "height", "type": "float"}], "value": {"x": 0, "y": 0, "width": 1, "height": 1}}, {"name": "near clip plane", "type": "float", "value": 0.3}, {"name": "far clip plane", "type": "float", "value": 1000}, {"name": "field of view", "type": "float", "value": 60}, {"name": "orthographic", "type": "bool", "align": true, "value": true}, {"name": "orthographic size", "type": "float", "value": 3.4}, {"name": "m_Depth", "type": "float", "value": 0}, {"name": "m_CullingMask", "type": "BitField", "version": 2, "fields": [{"name": "m_Bits", "type": "unsigned int"}], "value": {"m_Bits": 1073741823}}, {"name": "m_RenderingPath", "type": "int", "value": -1}, {"name": "m_TargetTexture", "type": "PPtr<RenderTexture>", "value": {"fileID": 0, "pathID": 0}}, {"name": "m_TargetDisplay", "type": "int", "value": 0}, {"name": "m_TargetEye", "type": "int", "value": 3}, {"name": "m_HDR", "type": "bool", "value": false}, {"name": "m_AllowMSAA", "type": "bool", "value": true}, {"name": "m_ForceIntoRT", "type": "bool", "value": false}, {"name": "m_OcclusionCulling", "type": "bool", "align": true, "value": true}, {"name": "m_StereoConvergence", "type": "float", "value": 10}, {"name": "m_StereoSeparation", "type": "float", "value": 0.022}, {"name": "m_StereoMirrorMode", "type": "bool", "value": false}], "localIdentifier": 9003})";
    // Paced frames put the figure at the same point of its motion in both runs, so that their
    // pictures can be compared.
    const std::string pacer =
        R"({"localIdentifier":9020,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
        SceneObject(9030, "Pacer", {9032}) + "," + SceneBehaviour(9032, 9030, 9020, R"(,{"name":"quitAtFrame","type":"int","value":0})");
    // Both variants name the shared file, since the materials come from it even when the figure's
    // own assets lie in the scene.
    return R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + camera + "," + lens + "," + pacer + "," +
           SharedWardenEntry(shared) + "]}";
}

// The sample's shared assets, which hold the characters' materials, with the warden's assets added.
std::string SharedAssetsWithTheWarden()
{
    char entry[256];
    // Numbered from 100000 as in the scene's entry, so that the scene's references find these
    // assets. The trailing comma joins the entry to the first object already in the list.
    std::snprintf(entry, sizeof(entry), R"({"prefabAssets": {"file": "%s/Characters/warden.json", "assets": 100000}},)",
                  PLIMO_GAME_SOURCES);
    return Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json"), "\"objects\": [",
                    std::string("\"objects\": [") + entry);
}
} // namespace

TEST(SharedPrefabAssets, AWardenWhoseAssetsLieInTheSharedFileIsDrawnAsOneHoldingThemItself)
{
    // Indexed by shared: 0 is the scene holding its assets itself, 1 the one leaving them to the
    // shared file.
    CapturedFrame frames[2];
    size_t sceneBytes[2] = {0, 0};
    for (const bool shared : {false, true})
    {
        BundleFiles files = SampleFiles();
        if (shared)
            SerializeInto(files, "sharedassets0.assets", SharedAssetsWithTheWarden());
        SerializeInto(files, "level0", SharedWardenScene(shared));
        sceneBytes[shared] = files["level0"].size();
        files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
        const fs::path bundle = MakeBundle(shared ? "SharedWarden" : "OwnWarden", files, false);
        ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 7 -capture-frame 5", frames[shared])) << shared;
        // Where the camera looks, the warden stands out from the clear colour.
        const uint8_t clear[3] = {26, 38, 51};
        const CapturedFrame& frame = frames[shared];
        // The box is 120 x 280, 33600 pixels, of which more than 1500 have to differ from the
        // background: two pictures that were both empty would otherwise pass as the same.
        EXPECT_GT(frame.CountUnlike(frame.width / 2 - 60, frame.height / 2 - 160, frame.width / 2 + 60, frame.height / 2 + 120, clear),
                  1500)
            << shared;
    }
    // A scene of 100 KB passes only when the other is over 400 KB.
    EXPECT_LT(sceneBytes[true] * 4, sceneBytes[false]) << "the figure's assets stay out of the scene file";
    // The loops below run over the first picture's size and read the second at the same places.
    ASSERT_EQ(frames[0].width, frames[1].width);
    ASSERT_EQ(frames[0].height, frames[1].height);
    int differing = 0;
    for (int y = 0; y < frames[0].height; ++y)
        for (int x = 0; x < frames[0].width; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(frames[0].At(x, y)[c]) - int(frames[1].At(x, y)[c])) > 24)
                {
                    // A pixel counts once however many of its channels are off; a channel may
                    // differ by 24 levels, and 25 is too many.
                    ++differing;
                    break;
                }
    EXPECT_LT(differing, 50) << "the same picture either way";
}
