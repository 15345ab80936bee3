/*
 * Checks compute shaders against a device that records its calls as text. The fixture installs
 * that device and builds a shader with one usable and one empty kernel; tests then set values and
 * resources, dispatch, and compare the recorded calls, the bindings and the log. The graphics
 * capabilities, the device factory and the selected API are global, so each test that changes them
 * has to put them back, or later tests would run with altered settings.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const int kInstanceID = 77;
const int kMatrixName = 1, kVectorName = 2, kArrayName = 3, kLooseName = 4, kTexName = 5, kBufName = 6;

// Lives at namespace scope so that the factory lambda can return it without capturing anything.
RecordingGfxDevice* s_Device = nullptr;

// A current ES 3 device at level 2, and a compute shader with one variant for it: one constant buffer
// (a matrix, a vector, an array), and two kernels, the second without a program.
class ComputeDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the first change, so TearDown can put back the capabilities as they were.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCompute;
        GetGraphicsCaps().gles.glesLevel = 2;
        s_Device = PLIMO_NEW(RecordingGfxDevice, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        SetGfxDeviceFactory([](int) -> GfxDevice* { return s_Device; });
        SetSelectedRenderingAPI(3);
        ASSERT_EQ(s_Device, CreateGfxDevice(0));

        ComputeShaderPlatformVariant& variant = m_Shader.GetPlatformVariant(kGfxRendererOpenGLES3x, 2);
        ComputeShaderCB cb;
        cb.nameId = 100;
        cb.byteSize = 128;
        // The matrix fills bytes 0 to 63, the three-float vector 64 to 75 and the two four-float
        // elements 80 to 111. The float indices checked in the tests follow from these offsets.
        cb.params.push_back(ComputeShaderParam{kMatrixName, 0, 0, 4, 4});
        cb.params.push_back(ComputeShaderParam{kVectorName, 64, 0, 1, 3});
        cb.params.push_back(ComputeShaderParam{kArrayName, 80, 2, 1, 4});
        variant.constantBuffers.push_back(cb);
        // Runs once the buffer and its parameters are in place, since the layout is worked out
        // from them.
        variant.LayOutConstantBuffers();

        ComputeShaderKernel kernel;
        // Only the address matters: a non-null object marks the kernel as having a program, and
        // the int is never read.
        kernel.program.object = &m_Program;
        kernel.cbBindPoints.push_back(0);
        kernel.uniforms.push_back(ComputeShaderParam{kLooseName, 0, 0, 1, 1});
        kernel.textures.push_back(ComputeShaderResource{kTexName, 0});
        kernel.buffers.push_back(ComputeShaderResource{kBufName, 1});
        // The same two names appear as plain inputs and as random write targets, so one Set call
        // has to reach both lists.
        kernel.randomWriteTargets.push_back(ComputeShaderResource{kTexName, 2});
        kernel.randomWriteTargets.push_back(ComputeShaderResource{kBufName, 3});
        // Has to come after the resource lists are filled and before the kernel is copied into the
        // variant, so that the copy has a binding slot for each resource.
        kernel.ResizeBindings();
        variant.kernels.push_back(kernel);
        variant.kernels.push_back(ComputeShaderKernel());
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Looks the variant up through the current device, so it relies on the device and level 2
    // chosen in SetUp.
    ComputeShaderPlatformVariant& Variant() { return m_Shader.GetActiveVariant(); }

    ComputeShader m_Shader{kInstanceID};
    GraphicsCaps m_SavedCaps;
    int m_Program = 0;
};
} // namespace

TEST(ComputeVariants, OpenGLVariantsFallBackWithinTheirLevelFamilyOnlyForTheCurrentDevice)
{
    GraphicsCaps saved = GetGraphicsCaps();
    SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(RecordingGfxDevice, kMemGfxDevice)(); });
    SetSelectedRenderingAPI(3);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    GetGraphicsCaps().gles.glesLevel = 3;

    ComputeShader shader(1);
    shader.GetPlatformVariant(kGfxRendererOpenGLES3x, 1);
    shader.GetPlatformVariant(kGfxRendererOpenGLES3x, 2);
    // The device is at level 3 and the shader has levels 1 and 2, so the nearest lower one is
    // taken and no variant is added.
    EXPECT_EQ(2, shader.GetPlatformVariant(ComputeShader::kRendererCurrentDevice, 0).level);
    EXPECT_EQ(2u, shader.GetVariants().size());
    // Asked directly, only the exact level counts.
    EXPECT_EQ(3, shader.GetPlatformVariant(kGfxRendererOpenGLES3x, 3).level);
    EXPECT_EQ(3u, shader.GetVariants().size());

    ComputeShader desktopOnly(2);
    desktopOnly.GetPlatformVariant(kGfxRendererOpenGLES3x, 5);
    ComputeShaderPlatformVariant& added =
        desktopOnly.GetPlatformVariant(ComputeShader::kRendererCurrentDevice, 0);
    // Level 5 does not serve a level 3 device, so a new variant of level 3 is added beside it.
    EXPECT_EQ(3, added.level);
    EXPECT_EQ(2u, desktopOnly.GetVariants().size());

    ComputeShader metal(3);
    metal.GetPlatformVariant(kGfxRendererMetal, 0).kernels.push_back(ComputeShaderKernel());
    // For Metal the level plays no part: asking for 9 finds the variant made with 0, along with
    // its kernel.
    EXPECT_EQ(1u, metal.GetPlatformVariant(kGfxRendererMetal, 9).kernels.size());

    DestroyGfxDevice();
    SetSelectedRenderingAPI(0);
    SetGfxDeviceFactory(nullptr);
    GetGraphicsCaps() = saved;
}

TEST_F(ComputeDispatch, SetValueCopiesAtMostTheParameterSizeAndPassesUnknownNamesAsUniforms)
{
    float data[32];
    for (int i = 0; i < 32; ++i)
        data[i] = float(i + 1);
    m_Shader.SetValue(*s_Device, kVectorName, sizeof(data), data);
    // The pointer is kept across the later SetValue calls, so the test relies on cbData not being
    // reallocated by them.
    const float* block = reinterpret_cast<const float*>(Variant().cbData.data());
    // Byte 64 is float 16. The source has 128 bytes but the vector only 12, so floats 16 to 18
    // become 1, 2 and 3 and float 19 stays 0.
    EXPECT_FLOAT_EQ(1.0f, block[16]);
    EXPECT_FLOAT_EQ(3.0f, block[18]);
    EXPECT_FLOAT_EQ(0.0f, block[19]);
    // Bit 0 stands for the variant's first and only constant buffer.
    EXPECT_EQ(1u, Variant().cbDirtyMask);

    m_Shader.SetValue(*s_Device, kArrayName, sizeof(data), data);
    // The array starts at byte 80, float 20, and takes eight floats, so the last one copied is 8
    // at index 27.
    EXPECT_FLOAT_EQ(8.0f, block[27]);
    EXPECT_FLOAT_EQ(0.0f, block[28]);
    // Here the source is the shorter side: 8 bytes set two floats, and the rest of the matrix
    // stays 0.
    m_Shader.SetValue(*s_Device, kMatrixName, 8, data);
    EXPECT_FLOAT_EQ(2.0f, block[1]);
    EXPECT_FLOAT_EQ(0.0f, block[2]);

    m_Shader.SetValue(*s_Device, kLooseName, 4, data);
    m_Shader.SetValue(*s_Device, 999, 4, data);
    // The loose name is in no constant buffer but is a uniform of kernel 0, so it goes to the
    // device. Name 999 is known nowhere and leaves no call.
    EXPECT_EQ(std::vector<std::string>{"uniform:4:4"}, s_Device->calls);
}

TEST_F(ComputeDispatch, ResourcesAreBoundByNameAndBadKernelsAreReported)
{
    LogCapture log;
    // SetTexture refuses a kernel index out of range without logging, whereas SetBuffer and
    // Dispatch below report it.
    EXPECT_FALSE(m_Shader.SetTexture(5, kTexName, 40, 1));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(m_Shader.SetTexture(0, kTexName, 40, 2));
    EXPECT_TRUE(m_Shader.SetBuffer(0, kBufName, 9));
    const ComputeKernelBindings& bindings = Variant().kernels[0].bindings;
    EXPECT_EQ(40u, bindings.textureIds[0]);
    EXPECT_EQ(2, bindings.textureMips[0]);
    // As a random write target the texture ID carries an extra bit that tells it from a buffer;
    // buffer 9 below is stored unmarked.
    EXPECT_EQ(40u | kComputeRandomWriteTextureBit, bindings.randomWriteTargets[0]);
    EXPECT_EQ(9u, bindings.buffers[0]);
    EXPECT_EQ(9u, bindings.randomWriteTargets[1]);

    // There are two kernels, so 2 is the first index out of range. Kernel 1 is in range but has no
    // program, which gives the other message.
    EXPECT_FALSE(m_Shader.SetBuffer(2, kBufName, 9));
    EXPECT_FALSE(m_Shader.Dispatch(*s_Device, 2, 1, 1, 1));
    EXPECT_FALSE(m_Shader.Dispatch(*s_Device, 1, 1, 1, 1));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Kernel index (2) out of range", entries[0].message);
    EXPECT_EQ("Kernel index (2) out of range", entries[1].message);
    EXPECT_EQ("Kernel at index (1) is invalid", entries[2].message);
    for (const LogCapture::Entry& entry : entries)
    {
        EXPECT_EQ(kInstanceID, entry.instanceID);
        EXPECT_EQ(kLogTypeError, entry.logType);
    }
    EXPECT_TRUE(s_Device->calls.empty());

    // Kernel 0 is valid, so the refusal can come only from the missing capability.
    GetGraphicsCaps().shaderCapsFlags &= ~kShaderCapsCompute;
    EXPECT_FALSE(m_Shader.Dispatch(*s_Device, 0, 1, 1, 1));
    EXPECT_TRUE(log.Contains("Platform does not support compute shaders", kLogModeError));
    EXPECT_TRUE(s_Device->calls.empty());
}

TEST_F(ComputeDispatch, DispatchBindsSendsDirtyBuffersAndClearsThem)
{
    const float value[4] = {1, 2, 3, 4};
    m_Shader.SetValue(*s_Device, kVectorName, sizeof(value), value);
    ASSERT_TRUE(m_Shader.Dispatch(*s_Device, 0, 8, 4, 2));
    ASSERT_TRUE(m_Shader.DispatchIndirect(*s_Device, 0, 12, 16));
    // The value set before makes the first dispatch send the buffer as dirty (cb:1:1) and the
    // second as clean (cb:1:0). The hook gets zeros for the indirect dispatch, whose group counts
    // lie in buffer 12 at offset 16.
    EXPECT_EQ((std::vector<std::string>{"begin", "cb:1:1", "resources", "hook:77:8,4,2", "dispatch:8,4,2",
                                        "begin", "cb:1:0", "resources", "hook:77:0,0,0", "indirect:12,16"}),
              s_Device->calls);
    EXPECT_EQ(0u, Variant().cbDirtyMask);
}

TEST_F(ComputeDispatch, CopyCountNeedsBothBuffersAndACountedSource)
{
    LogCapture log;
    const ComputeBuffer append{11, ComputeBuffer::kTypeAppend};
    const ComputeBuffer counter{12, ComputeBuffer::kTypeCounter};
    const ComputeBuffer plain{13, ComputeBuffer::kTypeDefault};
    const ComputeBuffer missing{0, ComputeBuffer::kTypeAppend};
    ComputeShader::CopyCount(*s_Device, &append, &plain, 8);
    ComputeShader::CopyCount(*s_Device, &counter, &plain, 0);
    // These three calls are dropped silently: a source without a counter, a source with ID 0 and a
    // null destination.
    ComputeShader::CopyCount(*s_Device, &plain, &append, 0);
    ComputeShader::CopyCount(*s_Device, &missing, &plain, 0);
    ComputeShader::CopyCount(*s_Device, &append, nullptr, 0);
    EXPECT_TRUE(log.Entries().empty());
    // An offset of 6 is not a multiple of 4, so an error is logged, yet the copy still reaches the
    // device, as the last expected call shows.
    ComputeShader::CopyCount(*s_Device, &append, &plain, 6);
    EXPECT_TRUE(log.Contains("dstOffsetBytes must be a multiple of 4", kLogModeError));
    EXPECT_EQ((std::vector<std::string>{"copycount:11,13,8", "copycount:12,13,0", "copycount:11,13,6"}),
              s_Device->calls);
}
