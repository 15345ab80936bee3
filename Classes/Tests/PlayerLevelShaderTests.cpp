// A material and its shader described in the level file itself draw as they do from the shared assets:
// the sample's lacquered crate gets a flat green material, and the crate's front face shows green, not
// the error shader's magenta, whichever file holds the shader and in whichever order the level lists it.
#include "Classes/Tests/PlayerFrameCrop.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A point on the crate's front face in the 1136 x 640 frame, clear of the lamp's glow.
constexpr int kLevelShaderFaceX = 540;
constexpr int kLevelShaderFaceY = 390;
// Side of the square crop in pixels. At four bytes a pixel, a full crop is 8 * 8 * 4 = 256 bytes.
constexpr int kLevelShaderCrop = 8;

// Only the identifier varies. Both stages share one GLSL text, split by the VERTEX and FRAGMENT
// macros, and the fragment stage writes a constant colour, so neither lights nor textures can
// change the expected green.
std::string FlatGreenShader(int id)
{
    return R"json({"localIdentifier": )json" + std::to_string(id) +
           R"json(, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_Name": "Test/Flat Green", "m_PropInfo": {"m_Props": []}, "m_SubShaders": [{"m_Passes": [{"m_State": {"m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 1}, "culling": {"val": 2}, "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}}, "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}}}, "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;", "void main()", "{", "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);", "}", "#endif", "#ifdef FRAGMENT", "precision mediump float;", "out vec4 fragColor;", "void main()", "{", "    fragColor = vec4(0.0, 1.0, 0.0, 1.0);", "}", "#endif"]}], "m_Tags": {"tags": {"RenderType": "Opaque"}}}]}}})json";
}

// The shader argument is pasted in unquoted, so it must be a complete JSON reference object, not a
// bare identifier.
std::string FlatGreenMaterial(int id, const std::string& shader)
{
    return R"json({"localIdentifier": )json" + std::to_string(id) +
           R"json(, "classID": 21, "className": "Material", "material": {"m_Name": "Flat Green", "m_Shader": )json" +
           shader +
           R"json(, "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1, "stringTagMap": {}, "disabledShaderPasses": [], "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {}}}})json";
}

// The description with the objects added at the end of its object list.
std::string WithObjectsAppended(std::string description, const std::string& objects)
{
    // Finds the last ']' and then the last '}' before it, so the object list must be the
    // description's last array and not be empty. In {"o": [{"a": 1}]} the ']' is at 15 and the '}'
    // at 14, so the text goes in at 15. It must therefore bring its own leading comma.
    description.insert(description.rfind('}', description.rfind(']')) + 1, objects);
    return description;
}

// materialFirst is read only when the shader is in the level file.
struct LevelShaderCase
{
    const char* name;
    bool shaderInSharedAssets;
    bool materialFirst;
};
} // namespace

TEST(PlayerLevelShader, AShaderInTheLevelFileDrawsAsFromTheSharedAssets)
{
    UseMesa();
    const LevelShaderCase cases[] = {
        {"LevelShaderAfterItsMaterial", false, true},
        {"LevelShaderBeforeItsMaterial", false, false},
        {"LevelMaterialWithSharedShader", true, false},
    };
    const std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    const std::string sample = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    for (const LevelShaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh set for each case, so a shared assets file replaced in one case does not carry
        // over to the next.
        BundleFiles files = SampleFiles();
        const std::string shader = FlatGreenShader(9900);
        // The fileID must follow the shader's place: 0 is the file that holds the material, 1 the
        // shared assets.
        const std::string material = FlatGreenMaterial(
            9901, c.shaderInSharedAssets ? R"({"fileID": 1, "pathID": 9900})" : R"({"fileID": 0, "pathID": 9900})");
        std::string added;
        if (c.shaderInSharedAssets)
        {
            files["sharedassets0.assets"] = Serialize(WithObjectsAppended(shared, ",\n  " + shader));
            added = ",\n  " + material;
        }
        else
            added = c.materialFirst ? ",\n  " + material + ",\n  " + shader : ",\n  " + shader + ",\n  " + material;
        // Appending alone would leave the material unused: the reference to 5900 in the shared
        // assets has to become one to 9901 in the level itself.
        files["level0"] = Serialize(WithObjectsAppended(
            Replaced(sample, R"([{"fileID": 1, "pathID": 5900}])", R"([{"fileID": 0, "pathID": 9901}])"), added));

        const std::vector<uint8_t> face =
            CapturedFrameCrop(MakeBundle(c.name, files, false), kLevelShaderFaceX, kLevelShaderFaceY, kLevelShaderCrop);
        // Stops the test on a short crop, since the loop below reads whole four-byte pixels.
        ASSERT_EQ(face.size(), size_t(kLevelShaderCrop * kLevelShaderCrop * 4));
        int notGreen = 0;
        std::string first;
        // The margins allow small colour differences: 0, 255, 0 passes, while magenta's 255, 0,
        // 255 fails all three checks. Alpha is ignored.
        for (size_t i = 0; i < face.size(); i += 4)
            if (face[i + 1] <= 200 || face[i] >= 40 || face[i + 2] >= 40)
            {
                if (notGreen++ == 0)
                    first = std::to_string(face[i]) + ", " + std::to_string(face[i + 1]) + ", " +
                            std::to_string(face[i + 2]);
            }
        EXPECT_EQ(notGreen, 0) << "the face shows (" << first << ")";
    }
}
