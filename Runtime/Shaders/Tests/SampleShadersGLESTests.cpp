// The sample shaders the data writer stores, read from the sample bundle and built on Mesa's OpenGL ES
// device at API level 2 (GLSL ES 3.00, shader platform 9): every pass's programs are made, run, and
// report the names their texts use.
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Shaders/Tests/TestShader.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Gives the tests a real OpenGL ES device and frees the shaders they load. The device, its hooks,
// the factory and the graphics caps are global, so SetUp and TearDown have to stay matched.
class SampleShadersGLES : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken by value before the device is created, so that TearDown can write the earlier caps
        // back.
        m_SavedCaps = GetGraphicsCaps();
        // Mesa reads these from the environment when its driver starts, so they must be set before
        // the device is created. They choose the software rasteriser and limit it to two threads.
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        // The factory ignores the renderer it is asked for, so CreateGfxDevice(0) below still
        // gives the ES 3 device.
        SetGfxDeviceFactory([](int) -> GfxDevice* { return CreateGfxDeviceGLES(kGfxRendererOpenGLES3x); });
        // The current hooks are read, one is changed and the whole set is written back, which
        // keeps the others as they were.
        GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
        hooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
        SetGfxDeviceNeighbourHooks(hooks);
        SetSelectedRenderingAPI(3);
        // Takes up the console output of device creation until SetUp returns, so it does not reach
        // the captures the tests compare with an empty string.
        ConsoleCapture quiet;
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_NE(nullptr, CreateGfxDevice(0));
    }
    // The order matters: shaders go while the device that made their programs still exists, and
    // the hooks are cleared only after the device is gone.
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            Object::DestroyAndFree(shader);
        DestroyGfxDevice();
        // Hooks, factory and API number return to fixed defaults; the caps are the one thing
        // restored from a saved copy.
        SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // The object stored under the identifier in a file of the sample bundle, read into object.
    static void Read(const char* fileName, int64_t localIdentifier, Object& object)
    {
        // Reads the whole file into memory first. The array is a local that outlives the Release
        // below, so the reader's source stays in place during the read.
        std::ifstream in(std::string(PLIMO_SAMPLE_BUNDLE) + "/Data/" + fileName, std::ios::binary);
        const std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.assign(reinterpret_cast<const uint8_t*>(text.data()),
                     reinterpret_cast<const uint8_t*>(text.data()) + text.size());
        LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
        MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
        EXPECT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded) << fileName;
        // The return value tells whether the read worked and found tells whether the identifier
        // was in the file, so the two are checked apart.
        bool found = false;
        EXPECT_TRUE(file->ReadObject(localIdentifier, 0, false, nullptr, &found, object)) << fileName;
        EXPECT_TRUE(found) << fileName << " " << localIdentifier;
        file->Release();
    }

    // The shader stored under the identifier, read and built.
    Shader* Load(const char* fileName, int64_t localIdentifier)
    {
        // Created bare, then filled from the file. ThreadedPostLoad has to follow the read and
        // come before PostLoad, as the shader is built from what was read.
        Shader* shader = static_cast<Shader*>(Object::CreateObjectOfType(
            Shader::GetClassTypeRecord(), 0, kMemShader, kCreateObjectFromNonMainThread));
        // Recorded before the read, so TearDown frees the shader even when a later check ends the
        // test.
        m_Shaders.push_back(shader);
        Read(fileName, localIdentifier, *shader);
        shader->ThreadedPostLoad();
        shader->PostLoad();
        return shader;
    }

    GraphicsCaps m_SavedCaps;
    // Owned by the fixture: Load adds to it and TearDown destroys the contents, so a test must not
    // destroy a shader it got from Load.
    std::vector<Shader*> m_Shaders;
};

// Tells whether the reflection lists a value, either standing alone or inside a constant buffer.
// Names are compared as property ids, since that is what the parameters hold.
bool HasValue(const GpuProgramParameters& parameters, const char* name)
{
    // The device sets the object-to-world matrix itself on every draw, from its first built-in slot.
    if (std::string(name) == "plimo_ObjectToWorld")
        return parameters.GetBuiltinMatrixSlot(0).index >= 0;
    const int32_t id = FastPropertyName::IDFromString(name);
    for (const ValueParameter& parameter : parameters.GetValueParams())
    {
        if (parameter.name == id)
            return true;
    }
    // A value declared in a uniform block is listed under its buffer and not among the loose
    // values above, so both places are searched.
    for (const ConstantBuffer& buffer : parameters.GetConstantBuffers())
    {
        for (const ValueParameter& parameter : buffer.parameters)
        {
            if (parameter.name == id)
                return true;
        }
    }
    return false;
}

// Matches by name id alone; the texture's slot and dimension are not looked at.
bool HasTexture(const GpuProgramParameters& parameters, const char* name)
{
    const int32_t id = FastPropertyName::IDFromString(name);
    for (const TextureParameter& parameter : parameters.GetTextureParams())
    {
        if (parameter.name == id)
            return true;
    }
    return false;
}

TEST_F(SampleShadersGLES, EverySampleShaderBuildsAndReflectsItsNames)
{
    // Checked first, because the results below say something about GLES only if the factory's
    // device is the one in use.
    ASSERT_EQ(CurrentGfxDevice().GetRenderer(), kGfxRendererOpenGLES3x);
    const struct
    {
        const char* file;
        int64_t localIdentifier;
        const char* name;
        // Values that must be present; further ones are allowed. The textures are stricter, as
        // their number is compared too: Hidden/InternalClear lists none, so one reflected texture
        // would fail it.
        std::vector<const char*> values;
        std::vector<const char*> textures;
    } cases[] = {
        {"plimo default resources",
         17,
         "Hidden/InternalErrorShader",
         {"plimo_ObjectToWorld", "plimo_MatrixVP"},
         {}},
        {"plimo default resources", 68, "Hidden/InternalClear", {}, {}},
        {"plimo default resources",
         69,
         "Hidden/Internal-Colored",
         {"plimo_ObjectToWorld", "plimo_MatrixVP", "_Color"},
         {}},
        {"plimo default resources",
         70,
         "Hidden/Internal-GUITexture",
         {"plimo_ObjectToWorld", "plimo_MatrixVP"},
         {"_MainTex"}},
        {"sharedassets0.assets", 5, "Unlit/Texture", {"plimo_ObjectToWorld", "plimo_MatrixVP"}, {"_MainTex"}},
        {"plimo default resources",
         15101,
         "Hidden/GIDebug/TextureUV",
         {"plimo_ObjectToWorld", "plimo_MatrixVP", "plimo_DynamicLightmapST", "_StaticUV1", "_Decode_HDR",
          "_ConvertToLinearSpace"},
         {"_MainTex"}},
        {"plimo default resources",
         15102,
         "Hidden/GIDebug/UV1sAsPositions",
         {"plimo_MatrixVP", "plimo_LightmapST", "_StaticUV1", "_Color"},
         {}},
        {"plimo default resources", 15103, "Unlit/Color", {"plimo_ObjectToWorld", "plimo_MatrixVP", "_Color"}, {}},
    };
    for (const auto& c : cases)
    {
        // All cases share one loop, so the trace puts the shader's name into each failure message.
        // A failed ASSERT ends the test and leaves the later cases unrun.
        SCOPED_TRACE(c.name);
        // Must start before Load, so that a message from reading or building the shader fails the
        // case.
        ConsoleCapture console;
        Shader* shader = Load(c.file, c.localIdentifier);
        EXPECT_EQ(console.Get(), "");
        EXPECT_EQ(shader->GetNameString(), c.name);
        const ShaderLab::RuntimeShader* runtime = shader->GetShaderLabShader();
        ASSERT_NE(runtime, nullptr);
        // Being different from the shared default shows that the shader got built data of its own.
        ASSERT_NE(runtime, Shader::GetDefaultShaderLabShader());
        // One subshader, one pass and one subprogram per stage are required, so looking at index 0
        // in each covers the whole shader.
        ASSERT_EQ(runtime->GetSubShaderCount(), 1);
        const ShaderLab::SubShader& subShader = runtime->GetSubShader(0);
        ASSERT_EQ(subShader.GetPassCount(), 1);
        const ShaderLab::PassState& state = subShader.GetPass(0)->GetState();
        for (int stage : {ShaderLab::kProgramStageVertex, ShaderLab::kProgramStageFragment})
        {
            ShaderLab::Program* program = state.GetProgram(stage);
            ASSERT_NE(program, nullptr) << stage;
            ASSERT_EQ(program->GetSubProgramCount(), 1) << stage;
            ShaderLab::SubProgram* subProgram = program->GetSubProgram(0);
            // Asserted before IsSupported is called through the pointer on the next line.
            ASSERT_NE(subProgram->GetGpuProgram(), nullptr) << stage;
            EXPECT_TRUE(subProgram->GetGpuProgram()->IsSupported()) << stage;
        }
        // The whole pass is the vertex slot's program: its reflection names what the text uses.
        const GpuProgramParameters* parameters =
            state.GetProgram(ShaderLab::kProgramStageVertex)->GetSubProgram(0)->GetParameters();
        ASSERT_NE(parameters, nullptr);
        for (const char* value : c.values)
            EXPECT_TRUE(HasValue(*parameters, value)) << value;
        for (const char* texture : c.textures)
            EXPECT_TRUE(HasTexture(*parameters, texture)) << texture;
        // Together with the loop above this makes the list exact: all expected names are there and
        // no other texture is.
        EXPECT_EQ(parameters->GetTextureParams().size(), c.textures.size());
    }
}

// Textures sit above the shaders: the device texture stands for the sample texture here.
TextureID s_StandInTexture = 0;

// Ignores the object it is given and binds s_StandInTexture under the property's name. Scale and
// offset are passed on together, and a null scale leaves both untouched.
void BindStandInTexture(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                        Object*, const float* scale, const float* offset)
{
    sheet.SetTextureByID(names.name, static_cast<int32_t>(s_StandInTexture), kTexDim2D, 0);
    if (scale != nullptr)
        sheet.SetTextureScaleAndOffset(names, scale, offset);
}

// The sample material as the data writer stores it: its values as described, the keyword string as
// written, and its pass applied on the device with its own values.
TEST_F(SampleShadersGLES, TheSampleMaterialLoadsAndAppliesItsPass)
{
    Shader* shader = Load("sharedassets0.assets", 5);
    Material* material = static_cast<Material*>(Object::CreateObjectOfType(
        Material::GetClassTypeRecord(), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    // The identifiers differ within one file: 5 is the shader loaded above and 6 is the material.
    Read("sharedassets0.assets", 6, *material);
    EXPECT_STREQ(material->GetName(), "Crate Planks");
    // The two spaces between the keywords are part of the stored text, so this shows that reading
    // does not tidy the string.
    EXPECT_EQ(material->GetShaderKeywords(), "_CRATE_WORN  _CRATE_DUSTY");
    const PlimoPropertySheet& saved = material->GetSavedProperties();
    // 0.25 and 0.75 are exact in binary, so comparing with == needs no tolerance.
    EXPECT_EQ(saved.m_Floats.at(FastPropertyName::IDFromString("_Glossiness")), 0.25f);
    EXPECT_EQ(saved.m_Colors.at(FastPropertyName::IDFromString("_Color")).g, 0.75f);
    ASSERT_EQ(saved.m_TexEnvs.count(FastPropertyName::IDFromString("_MainTex")), 1u);
    // FindTag gives a pointer that must be checked before use. The entry's second member is the id
    // of the value, which is turned back into text to compare it.
    const SharedMaterialData::TagEntry* renderType =
        material->GetSharedMaterialData().FindTag(ShaderTagRegistry::GetBuiltinTag(kShaderTagRenderType));
    ASSERT_NE(renderType, nullptr);
    EXPECT_EQ(ShaderTagRegistry::GetName(renderType->second), "Opaque");

    // Read without the persistent manager, the reference is the stored one: the shader is given here.
    material->SetShader(shader);
    // Runs after the shader is set; the keyword set and the property lookup are checked only once
    // both steps are done.
    material->PostLoad(kPostLoadFromFile);
    ShaderKeywordSet single;
    // Written in the other order and with a single space, so the comparison holds only if the set
    // ignores order and extra spaces.
    single.FromString("_CRATE_DUSTY _CRATE_WORN");
    EXPECT_EQ(material->GetShaderKeywordSet(), single);
    EXPECT_TRUE(material->HasProperty(FastPropertyName::IDFromString("_MainTex")));

    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(CurrentGfxDevice());
    // 2 x 2 pixels of 4 bytes make the 16 bytes uploaded.
    const uint8_t pixels[16] = {};
    // Set before the hook is installed, because BindStandInTexture reads this variable when it is
    // called.
    s_StandInTexture = device.AllocateTextureID();
    device.UploadTexture2D(s_StandInTexture, kTexDim2D, pixels, sizeof(pixels), 2, 2, kFormatR8G8B8A8_UNorm,
                           1, 0, 0, 0);
    MaterialTextureHooks hooks;
    hooks.bindTexture = &BindStandInTexture;
    SetMaterialTextureHooks(hooks);
    // The material itself is passed as the texture object. Any object would do, as the hook does
    // not use that argument.
    material->SetTexture(FastPropertyName::IDFromString("_MainTex"), material);

    // This reference is held across both applies and given back by data->Release() at the end.
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    ShaderPassContext context;
    // Filled by the call below and indexed by program stage.
    ShaderLab::SubProgram* programs[6] = {};
    ConsoleCapture console;
    ShaderLab::Pass& pass = *shader->GetShaderLabShader()->GetSubShader(0).GetPass(0);
    EXPECT_GE(Material::ApplyPassFromSharedData(*data, context, shader, pass, 0, nullptr, programs), 0);
    EXPECT_EQ(console.Get(), "");
    ASSERT_NE(programs[ShaderLab::kProgramStageVertex], nullptr);
    EXPECT_TRUE(programs[ShaderLab::kProgramStageVertex]->GetGpuProgram()->IsSupported());
    // The same pass again, this time through the material's own method. The GL checks below see
    // the state after this second apply.
    EXPECT_GE(material->ApplyPass(pass, context, shader, 0), 0);
    CallLayerGLES& layer = device.GetCallLayer();
    GLint program = 0;
    // Asks GL itself which program is current, where 0 means none.
    layer.GL().glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_NE(program, 0) << "the pass's program is bound";
    // The device's texture id is not the GL name, so it is translated before being compared with
    // what is bound on unit 0.
    const uint32_t textureName = static_cast<uint32_t>(device.GetNativeTexturePointer(s_StandInTexture));
    ASSERT_NE(textureName, 0u);
    EXPECT_EQ(layer.GetBoundTexture(0), textureName) << "the material's texture is on the sampler's unit";
    data->Release();
    // Destroyed here because the fixture tracks shaders only, and before TearDown destroys the
    // shader it refers to.
    Object::DestroyAndFree(material);
    SetMaterialTextureHooks(MaterialTextureHooks());
    device.DeleteTexture(s_StandInTexture);
}
} // namespace
