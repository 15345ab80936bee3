// GPU programs and their values against a device: the current one for built-ins and classification,
// the render-thread one for creation, and the binding calls the back ends make while walking a buffer.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramFactory.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuPrograms/ValuesBufferBlocks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Records the binding calls and lets tests set built-in values as the device's own setters would.
class ProgramRecordingDevice final : public NullGfxDevice
{
public:
    // The tests vary only this id: the same class passes for a GLES device or for the null one.
    explicit ProgramRecordingDevice(GfxDeviceRenderer renderer) { m_RendererId = renderer; }

    // Keeps the pointer and copies nothing, so a test can tell whether the block was handed over
    // in place. It may be read only while the values buffer lives.
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override
    {
        ++textureCalls;
        textureStage = stage;
        textureCount = count;
        texturePointer = textures;
    }
    void SetShaderStageResources(ShaderType stage, int count, void* const* items) override
    {
        ++resourceCalls;
        resourceStage = stage;
        resourceCount = count;
        resourcePointer = items;
    }
    void SetBuiltinVector(int index, BuiltinVector value) { m_BuiltinVectors[index] = value; }
    // Writes the id and, in the first extra word, the dimension; the record's other words stay as
    // the device set them.
    void SetBuiltinTexture(int index, TextureID id, int32_t dimension)
    {
        m_BuiltinTextures[index].textureID = id;
        m_BuiltinTextures[index].words[0] = dimension;
    }

    int textureCalls = 0;
    ShaderType textureStage = kShaderNone;
    int textureCount = 0;
    const GfxTextureParam* texturePointer = nullptr;
    int resourceCalls = 0;
    ShaderType resourceStage = kShaderNone;
    int resourceCount = 0;
    void* const* resourcePointer = nullptr;
};

// The factory is a plain function that receives only an int, so the renderer wanted travels
// through this global. It must be set before the device is created.
GfxDeviceRenderer g_FactoryRenderer = kGfxRendererOpenGLES3x;

GfxDevice* MakeProgramDevice(int)
{
    return PLIMO_NEW(ProgramRecordingDevice, kMemGfxDevice)(g_FactoryRenderer);
}

// Makes the process's device through the factory, as start-up does, and takes it down again.
struct ProgramDeviceScope
{
    // The renderer, the factory and the selected API all have to be in place before
    // CreateGfxDevice, which calls the factory. Tests check created before they use Device().
    explicit ProgramDeviceScope(GfxDeviceRenderer renderer)
    {
        g_FactoryRenderer = renderer;
        SetGfxDeviceFactory(&MakeProgramDevice);
        SetSelectedRenderingAPI(3);
        created = CreateGfxDevice(0) != nullptr;
    }
    // The device goes first, while its factory is still set. The caps are reset because tests
    // write to them and the next scope must start from defaults.
    ~ProgramDeviceScope()
    {
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        GetGraphicsCaps() = GraphicsCaps();
    }
    // The cast holds because MakeProgramDevice, the factory set by this scope, makes no other
    // class.
    ProgramRecordingDevice& Device() { return static_cast<ProgramRecordingDevice&>(CurrentGfxDevice()); }
    bool created;
};

TEST(GpuProgramValuesBlocks, TextureAndSamplerBlocksBindInPlace)
{
    ProgramRecordingDevice device(kGfxRendererOpenGLES3x);
    GpuProgramParameters params;
    params.AddTextureParam("_A", 3, 1, 2, nullptr);
    params.AddTextureParam("_B", 5, -1, 2, nullptr);
    params.GetSamplers().push_back(0x0000000700000001ull);
    params.Finalize();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // The program has no value parameters, so these tables only have to exist.
    const float zeros[16] = {};
    const int32_t textures[23 * 5] = {};
    params.PrepareValues(BuiltinShaderValues{zeros, zeros, textures}, nullptr, nullptr, buffer, 0, nullptr, nullptr);

    // Global section end, then the texture block at 4.
    const uint8_t* textureBlock = buffer.data() + 4;
    // The block is a count word followed by 12-byte records of unit, sampler unit and texture id.
    // Two records end at 4 + 24 bytes, and the device gets a pointer to the first record, just
    // past the count.
    const uint8_t* afterTextures = ApplyTextureBlock(textureBlock, device, kShaderFragment);
    EXPECT_EQ(device.textureCalls, 1);
    EXPECT_EQ(device.textureStage, kShaderFragment);
    EXPECT_EQ(device.textureCount, 2);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(device.texturePointer), textureBlock + 4);
    EXPECT_EQ(device.texturePointer[1].unit, 5);
    EXPECT_EQ(device.texturePointer[0].samplerUnit, 1);
    EXPECT_EQ(afterTextures, textureBlock + 4 + 24);

    // The buffer block is just its end word here; the sampler block follows.
    const uint8_t* samplerBlock = afterTextures + 4;
    // Samplers come last in the stream, so the pointer returned must be the end of the buffer: 4 +
    // 28 + 4 + 12 = 48 bytes.
    const uint8_t* end = ApplyStageResourceBlock(samplerBlock, device, kShaderVertex);
    EXPECT_EQ(device.resourceCalls, 1);
    EXPECT_EQ(device.resourceStage, kShaderVertex);
    EXPECT_EQ(device.resourceCount, 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(device.resourcePointer), samplerBlock + 4);
    EXPECT_EQ(end, buffer.data() + buffer.size());

    // Empty blocks call nothing and step over the count alone.
    const uint8_t emptyBlock[4] = {};
    EXPECT_EQ(ApplyTextureBlock(emptyBlock, device, kShaderVertex), emptyBlock + 4);
    EXPECT_EQ(ApplyStageResourceBlock(emptyBlock, device, kShaderVertex), emptyBlock + 4);
    EXPECT_EQ(device.textureCalls, 1);
    EXPECT_EQ(device.resourceCalls, 1);
}

// Uses the PrepareValues overload that takes no built-in tables, so what the setters stored must
// arrive through the current device.
TEST(GpuProgramValuesOnDevice, PrepareValuesReadsTheCurrentDevicesBuiltins)
{
    ProgramDeviceScope scope(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(scope.created);
    // 73 is the place of "_Time" in the vector table.
    scope.Device().SetBuiltinVector(73, BuiltinVector{1.0f, 2.0f, 3.0f, 4.0f});
    scope.Device().SetBuiltinTexture(3, 44, 2); // "gray"
    GpuProgramParameters params;
    params.AddValueParam("_Time", 0, 0, 0, 4, -1, nullptr);
    params.AddTextureParam("gray", 0, -1, 2, nullptr);
    params.Finalize();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    params.PrepareValues(nullptr, nullptr, buffer, 0, nullptr, nullptr);
    float time[4];
    std::memcpy(time, buffer.data() + 4, sizeof(time));
    EXPECT_EQ(time[0], 1.0f);
    EXPECT_EQ(time[3], 4.0f);
    uint32_t textureID;
    // The texture id is at byte 36: header 4, vector 16, section end 4, texture count 4, then the
    // unit and sampler words, 8.
    std::memcpy(&textureID, buffer.data() + 4 + 16 + 4 + 4 + 8, 4);
    EXPECT_EQ(textureID, 44u);
}

// The first device lives in an inner block, so it is destroyed and the caps are back at their
// defaults before the second one is made.
TEST(GpuProgramOnDevice, CreationAndClassificationFollowTheDevice)
{
    {
        ProgramDeviceScope scope(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(scope.created);
        // With type 5 as the one supported type, 8 and 23 are expected to be skipped.
        GetGraphicsCaps().supportedGpuProgramTypes[0] = 5;
        GetGraphicsCaps().supportedGpuProgramTypeCount = 1;
        EXPECT_EQ(ClassifyGpuProgramType(5), kGpuProgramCreate);
        EXPECT_EQ(ClassifyGpuProgramType(8), kGpuProgramSkip);
        EXPECT_EQ(ClassifyGpuProgramType(23), kGpuProgramSkip);
        LogCapture log;
        CreateGpuProgramOutput output;
        EXPECT_EQ(CurrentGfxDevice().CreateGpuProgram(100, core::string("x"), output), nullptr);
        EXPECT_EQ(CurrentGfxDevice().CreateGpuProgram(23, core::string("x"), output), nullptr);
        // Both creations return null, but only one message is logged between them.
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    // The supported list is empty again here, yet each type is to be created, even 100, which the
    // other device refused.
    ProgramDeviceScope nullDevice(kGfxRendererNull);
    ASSERT_TRUE(nullDevice.created);
    for (int32_t type : {0, 1, 5, 9, 23, 25, 100})
        EXPECT_EQ(ClassifyGpuProgramType(type), kGpuProgramCreate) << type;
}
} // namespace
