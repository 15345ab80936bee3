/*
 * Checks the generated built-in textures against expected pixels, settings, default texture IDs
 * and shader slots. Most tests adjust the device caps or the attenuation curve, call
 * GenerateBuiltinTextures, then read either the texture's own data or the bytes recorded by
 * s_Device. That order matters, since the caps and the curve shape what is generated. The last
 * test swaps in a real OpenGL ES device and compares its textures with the recorded bytes.
 */
#include "Runtime/GfxDevice/GpuPrograms/DefaultTextures.h"
#include "Runtime/GfxDevice/Testing/TextureReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace
{
class BuiltinTexturesTest : public TextureDeviceFixture
{
protected:
    void SetUp() override
    {
        // The device comes first; the curve is installed for each test, so a test that wants none
        // must remove it itself.
        TextureDeviceFixture::SetUp();
        FastPropertyName::InitializeRegistry();
        SetLightAttenuationCurve(&LinearFalloff);
    }
    void TearDown() override
    {
        // The curve is global state, so it is cleared for whatever runs next. The textures go
        // before the fixture's own teardown.
        SetLightAttenuationCurve(nullptr);
        CleanupBuiltinTextures();
        TextureDeviceFixture::TearDown();
    }

    // Call before generating: with the format allowed the attenuation table is Alpha16, without it
    // Alpha8.
    static void AllowAlpha16(bool allow)
    {
        GetGraphicsCaps().formatCaps[GetGraphicsFormatFromTextureFormat(kTexFormatAlpha16, false)] =
            allow ? ~0u : 0u;
    }

    // The pixels the device was given for a texture.
    static const std::vector<uint8_t>* UploadedBytes(TextureID id)
    {
        // Finds the first upload of this ID only. The result points into the device's record, so
        // copy the bytes if they must outlive the device.
        for (const TextureRecordingDevice::Upload& upload : s_Device->uploads)
            if (upload.texture == id)
                return &upload.bytes;
        return nullptr;
    }

    // A stand-in for the lighting's curve: the table's sampling and encoding are what is checked here.
    static float LinearFalloff(float x) { return 1.0f - x; }

    // Maps -1..1 to a byte, clamped and rounded: -1 gives 0, 0 gives 128 and 1 gives 255.
    static uint8_t Unit(float v)
    {
        return static_cast<uint8_t>(std::fmin(std::fmax(v * 0.5f + 0.5f, 0.f), 1.f) * 255.f + 0.5f);
    }
};

// Expected bytes are exact: the greys of 127 and 128 belong to different textures and must not be
// merged.
TEST_F(BuiltinTexturesTest, PlainTexturesHoldTheirColours)
{
    GenerateBuiltinTextures();
    struct Case
    {
        const char* name;
        int32_t width, height, mipCount, colorSpace;
        uint8_t r, g, b, a;
    } cases[] = {
        {"PlimoNormalMap", 4, 4, 1, 0, 127, 127, 255, 127},
        {"PlimoWhite", 4, 4, 1, 1, 255, 255, 255, 255},
        {"PlimoBlack", 4, 4, 1, 1, 0, 0, 0, 0},
        {"PlimoRed", 4, 4, 3, 1, 255, 0, 0, 0},
        {"PlimoGrey", 4, 4, 1, 1, 127, 127, 127, 127},
        {"PlimoDefault2D", 16, 16, 1, 1, 128, 128, 128, 128},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = GetBuiltinTexture2D(c.name);
        ASSERT_NE(nullptr, texture) << c.name;
        EXPECT_EQ(c.width, texture->GetDataWidth()) << c.name;
        EXPECT_EQ(c.height, texture->GetDataHeight()) << c.name;
        EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat()) << c.name;
        EXPECT_EQ(c.mipCount, texture->GetMipCount()) << c.name;
        EXPECT_EQ(c.colorSpace, texture->GetStoredColorSpace()) << c.name;
        EXPECT_EQ(125u, texture->GetHideFlags()) << c.name;
        EXPECT_EQ(0, texture->GetSettings().m_Aniso) << c.name;
        // The upload covers the whole mip chain: PlimoRed's three levels take 64 + 16 + 4 = 84
        // bytes.
        const std::vector<uint8_t>* bytes = UploadedBytes(texture->GetTextureID());
        ASSERT_NE(nullptr, bytes) << c.name;
        // Every level of the chain holds the colour, the rebuilt ones included.
        for (size_t i = 0; i < bytes->size(); i += 4)
            ASSERT_EQ((std::vector<uint8_t>{c.r, c.g, c.b, c.a}),
                      std::vector<uint8_t>(bytes->begin() + i, bytes->begin() + i + 4))
                << c.name << " byte " << i;
    }
    for (const char* name : {"PlimoBlackCube", "PlimoDefaultCube"})
    {
        // The lookup returns a Texture2D pointer, so this cast holds only for names that are
        // cubes. A null stays null through it and is caught by the next check.
        Cubemap* cube = static_cast<Cubemap*>(GetBuiltinTexture2D(name));
        ASSERT_NE(nullptr, cube);
        EXPECT_EQ(61u, cube->GetHideFlags());
        EXPECT_EQ(kTexWrapClamp, cube->GetSettings().m_WrapU);
        const std::vector<uint8_t>* bytes = UploadedBytes(cube->GetTextureID());
        ASSERT_NE(nullptr, bytes);
        // 24 bytes are six faces of one RGBA texel.
        EXPECT_EQ(std::vector<uint8_t>(24, std::string(name) == "PlimoBlackCube" ? 0 : 128), *bytes) << name;
    }
    // The dedicated getters must hand out the same objects as the lookup by name.
    EXPECT_EQ(GetBlackCubeTexture(), GetBuiltinTexture2D("PlimoBlackCube"));
    EXPECT_EQ(GetBlackTexture()->GetTextureID(), GetBlackTextureID());
}

// Recomputes each table from its formula instead of comparing with stored bytes. Alpha16 is
// allowed, so the attenuation and roughness tables are checked at 16 bits.
TEST_F(BuiltinTexturesTest, LookupTablesFollowTheirFormulas)
{
    AllowAlpha16(true);
    GenerateBuiltinTextures();

    // Random rotations from the xorshift state, one step per pixel.
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    const uint8_t* rotation = GetBuiltinTexture2D("PlimoRandomRotation")->GetTextureData()->GetData();
    for (int pixel = 0; pixel < 256; ++pixel)
    {
        // The generator must be stepped in exactly this order, as each pixel depends on all
        // earlier ones. In the first step x is 0, so t is 0 and w becomes 0x714AC516.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // The low 23 bits over 2^23 give a fraction below 1 of a full turn. The first pixel has
        // 0x4AC516, about 0.584, or 3.67 radians.
        const float angle = static_cast<float>(w & 0x7FFFFF) / 8388608.0f * 6.2831853071795864f;
        const uint8_t c = Unit(std::cos(angle)), s = Unit(std::sin(angle)), ns = Unit(-std::sin(angle));
        // A pixel is a 2 x 2 rotation matrix, row by row: cos, -sin, sin, cos.
        ASSERT_EQ((std::vector<uint8_t>{c, ns, s, c}),
                  std::vector<uint8_t>(rotation + pixel * 4, rotation + pixel * 4 + 4))
            << pixel;
    }

    const Texture2D* ramp = GetBuiltinTexture2D("PlimoGrayscaleRamp");
    EXPECT_EQ(kTexWrapClamp, ramp->GetSettings().m_WrapW);
    // Alpha of column 200 in the second row: the ramp's value is the column, and rows repeat it.
    EXPECT_EQ(200, ramp->GetTextureData()->GetData()[(256 + 200) * 4 + 3]);

    const uint8_t* halo = GetHaloTexture()->GetTextureData()->GetData();
    EXPECT_EQ(kTexFormatAlpha8, GetHaloTexture()->GetTextureFormat());
    EXPECT_EQ(255, halo[32 * 64 + 32]); // u = v = 1/64
    // At the corner u and v are both -63/64, so 1 - u² - v² is negative and must clamp to 0.
    EXPECT_EQ(0, halo[0]);
    // Column 32, row 48: u = 0.5 / 32 and v = 16.5 / 32, which gives 187. Different offsets on the
    // two axes show that both are used.
    EXPECT_EQ(
        static_cast<uint8_t>((1.0f - (0.5f / 32 * 0.5f / 32 + 16.5f / 32 * 16.5f / 32)) * 255.0f + 0.5f),
        halo[48 * 64 + 32]);

    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_EQ(kTexFormatAlpha16, attenuation->GetTextureFormat());
    EXPECT_EQ(kTexWrapClamp, attenuation->GetSettings().m_WrapU);
    const uint16_t* curve = reinterpret_cast<const uint16_t*>(attenuation->GetTextureData()->GetData());
    EXPECT_EQ(65535, curve[0]);
    // Texel i samples the curve at i / 1024; the last is 0 whatever the curve says.
    EXPECT_EQ(static_cast<uint16_t>(0.75f * 65535.0f + 0.5f), curve[256]);
    EXPECT_EQ(static_cast<uint16_t>((1.0f - 1022.0f / 1024.0f) * 65535.0f + 0.5f), curve[1022]);
    // The linear curve alone would give 64 here, so the 0 proves that the last texel is forced.
    EXPECT_EQ(0, curve[1023]);

    const Texture2D* nh = GetBuiltinTexture2D("PlimoNHxRoughness");
    ASSERT_EQ(kTexFormatAlpha16, nh->GetTextureFormat());
    const uint16_t* table = reinterpret_cast<const uint16_t*>(nh->GetTextureData()->GetData());
    EXPECT_EQ(0, table[0]);
    // x = 255, y = 0: r = 0 scales the last column to 0.
    EXPECT_EQ(0, table[255]);
    // x = 255, y = 32: n = 1, so v = (p + 2) / 2pi / 445.72195, sRGB-encoded.
    const float r = 32.0f / 63.5f;
    // The logarithm is negative, but squaring removes the sign. At this row r is about 0.504, p
    // about 26.5, v about 0.0102 and the encoded value about 0.101.
    const float root = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float p = root * root * 0.25f;
    const float v = (p + 2.0f) / 6.2831853071795864f / 445.72195f;
    const float encoded = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.4166667f) - 0.055f;
    // One step of tolerance allows for floating-point rounding in the log and pow.
    EXPECT_NEAR(encoded * 65535.0f, table[32 * 256 + 255], 1.0f);
}

// The mask stacks sixteen 4 x 4 layers in one 4 x 64 texture, so layer n starts at byte n * 16.
TEST_F(BuiltinTexturesTest, DitherMaskLayersLightTheirCounts)
{
    GenerateBuiltinTextures();
    const Texture2D* mask = GetBuiltinTexture2D("PlimoDitherMask2D");
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(4, mask->GetDataWidth());
    EXPECT_EQ(64, mask->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, mask->GetTextureFormat());
    EXPECT_EQ(kTexFilterNearest, mask->GetSettings().m_FilterMode);
    EXPECT_EQ(61u, mask->GetHideFlags());
    const uint8_t* bytes = mask->GetTextureData()->GetData();
    // The counts skip 8: layer 7 lights 7 texels and layer 8 lights 9.
    const int expectedLit[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int layer = 0; layer < 16; ++layer)
    {
        int lit = 0;
        for (int i = 0; i < 16; ++i)
        {
            // Counting lit texels means something only if each one is fully on or off.
            ASSERT_TRUE(bytes[layer * 16 + i] == 0 || bytes[layer * 16 + i] == 255);
            lit += bytes[layer * 16 + i] == 255;
        }
        EXPECT_EQ(expectedLit[layer], lit) << layer;
    }
    // Layer 8: the 7 and the eight 9s of the pattern.
    EXPECT_EQ(255, bytes[8 * 16 + 7]);
    EXPECT_EQ(0, bytes[8 * 16 + 5]);
}

// Runs with the optional formats and dimensions switched off, to pin down what is left empty and
// to show that a second generation does nothing.
TEST_F(BuiltinTexturesTest, DefaultsAndShaderSlotsAreFilledOnce)
{
    AllowAlpha16(false);
    GetGraphicsCaps().has3DTextures = false;
    GetGraphicsCaps().shaderCapsFlags &= ~uint32_t(kShaderCapsTextureArrays | kShaderCapsCubeArrays);
    GenerateBuiltinTextures();
    // Taken after the first generation; an equal count after the second one shows that nothing was
    // uploaded again.
    const size_t uploads = s_Device->uploads.size();
    GenerateBuiltinTextures();
    EXPECT_EQ(uploads, s_Device->uploads.size());
    EXPECT_EQ(kTexFormatAlpha8, GetAttenuationTexture()->GetTextureFormat());
    EXPECT_EQ(255, GetAttenuationTexture()->GetTextureData()->GetData()[0]);
    // Texel 768 samples the curve at 0.75: 0.25 * 255 + 0.5 is 64.25, stored as 64.
    EXPECT_EQ(64, GetAttenuationTexture()->GetTextureData()->GetData()[768]);

    EXPECT_EQ(GetBuiltinTexture2D("PlimoDefault2D")->GetTextureID(), GetDefaultTextureID(2));
    // Entry 1 is the "any" dimension and shares the 2D default.
    EXPECT_EQ(GetDefaultTextureID(2), GetDefaultTextureID(1));
    EXPECT_EQ(GetBuiltinTexture2D("PlimoDefaultCube")->GetTextureID(), GetDefaultTextureID(4));
    EXPECT_EQ(0u, GetDefaultTextureID(0));
    EXPECT_EQ(GetDefaultTextureID(2), GetDefaultTextureIdForDimension(2));
    // The records were written before the "any" entry was copied.
    EXPECT_EQ(0, GetDefaultTexEnv(1)->textureID);
    EXPECT_EQ(static_cast<int32_t>(GetDefaultTextureID(2)), GetDefaultTexEnv(2)->textureID);
    EXPECT_EQ(4, GetDefaultTexEnv(4)->dimension);

    // Volumes and both array kinds have no default because their caps were cleared above.
    EXPECT_EQ(0u, GetDefaultTextureID(3));
    EXPECT_EQ(0u, GetDefaultTextureID(5));
    EXPECT_EQ(0u, GetDefaultTextureID(6));
    // Indexed by shader slot, so the order matters and repeated names are intended. Slot 16 is
    // empty because it takes the 3D dither mask, which needs 3D textures.
    const char* const slots[21] = {"PlimoWhite",
                                   "PlimoBlack",
                                   "PlimoRed",
                                   "PlimoGrey",
                                   "PlimoGrey",
                                   "PlimoGrayscaleRamp",
                                   "PlimoGrayscaleRamp",
                                   "PlimoNormalMap",
                                   "PlimoBlackCube",
                                   "PlimoBlack",
                                   "PlimoBlack",
                                   "PlimoBlack",
                                   "PlimoWhite",
                                   "PlimoBlack",
                                   "PlimoBlack",
                                   "PlimoBlack",
                                   nullptr,
                                   "PlimoDitherMask2D",
                                   "PlimoRandomRotation",
                                   "PlimoNHxRoughness",
                                   "PlimoBlackCube"};
    for (int slot = 0; slot < 21; ++slot)
    {
        const BuiltinTextureValue& value = s_Device->GetBuiltinTexture(slot);
        const Texture2D* texture = slots[slot] != nullptr ? GetBuiltinTexture2D(slots[slot]) : nullptr;
        EXPECT_EQ(texture != nullptr ? texture->GetTextureID() : 0u, value.textureID) << slot;
        // The first word is the texture's dimension, and 0 for an empty slot.
        EXPECT_EQ(texture != nullptr ? texture->GetDimension() : 0, value.words[0]) << slot;
        // The second word carries the slot number even when the slot has no texture: slot 16 holds
        // 0xC0000010.
        EXPECT_EQ(static_cast<int32_t>(0xC0000000u + slot), value.words[1]) << slot;
    }
}
// Removes the curve that SetUp installed. Without one, even texel 0, which is 255 under the linear
// curve, must be 0.
TEST_F(BuiltinTexturesTest, AttenuationWithoutACurveIsZero)
{
    AllowAlpha16(false);
    SetLightAttenuationCurve(nullptr);
    GenerateBuiltinTextures();
    const uint8_t* texels = GetAttenuationTexture()->GetTextureData()->GetData();
    // Alpha16 is off, so the 1024 texels take one byte each.
    EXPECT_EQ(std::vector<uint8_t>(1024, 0), std::vector<uint8_t>(texels, texels + 1024));
}

// The counterpart of the test with these caps off: volume and 2D array defaults now exist and are
// filled.
TEST_F(BuiltinTexturesTest, VolumeAndArrayDefaultsFollowTheDevice)
{
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsTextureArrays;
    GenerateBuiltinTextures();
    const TextureID volume = GetDefaultTextureID(3);
    const TextureID array = GetDefaultTextureID(5);
    ASSERT_NE(0u, volume);
    ASSERT_NE(0u, array);
    EXPECT_EQ(0u, GetDefaultTextureID(6));
    EXPECT_EQ(static_cast<int32_t>(volume), GetDefaultTexEnv(3)->textureID);
    for (TextureID id : {volume, array})
    {
        const std::vector<uint8_t>* bytes = UploadedBytes(id);
        ASSERT_NE(nullptr, bytes);
        // Four bytes are a single grey RGBA texel, enough for a default of either kind.
        EXPECT_EQ((std::vector<uint8_t>{128, 128, 128, 128}), *bytes);
    }
    // The 3D dither mask holds the 2D mask's 256 bytes as 16 slices and fills slot 16.
    const BuiltinTextureValue& slot = s_Device->GetBuiltinTexture(16);
    EXPECT_EQ(kTexDim3D, slot.words[0]);
    const std::vector<uint8_t>* mask3D = UploadedBytes(slot.textureID);
    ASSERT_NE(nullptr, mask3D);
    const uint8_t* mask2D = GetBuiltinTexture2D("PlimoDitherMask2D")->GetTextureData()->GetData();
    ASSERT_EQ(256u, mask3D->size());
    // A plain comparison works because the 2D mask stacks its layers vertically, so both hold the
    // same linear byte order.
    EXPECT_EQ(0, std::memcmp(mask2D, mask3D->data(), 256));
}
} // namespace

// The built-ins made on the OpenGL ES device on Mesa hold in GL the bytes the recording device was given.
TEST_F(BuiltinTexturesTest, UploadedOnMesaByteEqual)
{
    const char* const names[] = {"PlimoNormalMap", "PlimoWhite", "PlimoBlack", "PlimoRed", "PlimoGrey",
                                 "PlimoDefault2D"};
    GenerateBuiltinTextures();
    std::map<std::string, std::vector<uint8_t>> expected;
    for (const char* name : names)
    {
        Texture2D* texture = GetBuiltinTexture2D(name);
        ASSERT_NE(nullptr, texture) << name;
        const std::vector<uint8_t>* bytes = UploadedBytes(texture->GetTextureID());
        ASSERT_NE(nullptr, bytes) << name;
        // Only the base level is read back from GL, so PlimoRed's smaller mips are cut off the
        // expected bytes.
        const size_t level0 = static_cast<size_t>(texture->GetDataWidth()) * texture->GetDataHeight() * 4;
        // A copy, because the recorded uploads go away with the device below.
        expected[name] = std::vector<uint8_t>(bytes->begin(), bytes->begin() + level0);
    }
    // The built-ins are released while the device that made them still exists. They must also be
    // gone for the next GenerateBuiltinTextures to build them again on the GL device.
    CleanupBuiltinTextures();
    s_Device->ReleaseHeld();
    DestroyGfxDevice();

    // The factory is replaced before CreateGfxDevice, which builds the device through it.
    SetGfxDeviceFactory([](int) -> GfxDevice* { return CreateGfxDeviceGLES(kGfxRendererOpenGLES3x); });
    GfxDevice* device = nullptr;
    {
        ConsoleCapture quiet;
        device = CreateGfxDevice(0);
    }
    ASSERT_NE(nullptr, device);
    GenerateBuiltinTextures();
    EntryPointsGLES& gl = static_cast<GfxDeviceGLES*>(device)->GetCallLayer().GL();
    for (const char* name : names)
    {
        Texture2D* texture = GetBuiltinTexture2D(name);
        // Links the engine's texture ID to the GL name and target that the readback needs.
        const TextureRecordGLES* record = FindTextureRecord(texture->GetTextureID());
        ASSERT_NE(nullptr, record) << name;
        EXPECT_EQ(expected[name], ReadTextureLevelGLES(gl, record->name, record->target, 0, 0,
                                                       texture->GetDataWidth(), texture->GetDataHeight()))
            << name;
    }
    // GL keeps an error until it is read, so one raised earlier and still pending shows up here
    // too.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError());
    // Again before the device goes. TearDown calls this once more, when nothing is left to
    // release.
    CleanupBuiltinTextures();
    DestroyGfxDevice();

    // The fixture ends on a recording device again.
    SetGfxDeviceFactory(
        [](int) -> GfxDevice*
        {
            // s_Device still points at the recording device destroyed above, so it must be
            // replaced before the fixture's teardown uses it.
            s_Device = PLIMO_NEW(TextureRecordingDevice, kMemGfxDevice)();
            return s_Device;
        });
    ASSERT_NE(nullptr, CreateGfxDevice(0));
}
