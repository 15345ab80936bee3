#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Splat/BaseMapBlending.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class SplatBaseMapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Data->ResetDefaults();
        m_Data->SetName("Moor");
        // 17 x 17 heights of scale 1 make a terrain 16 units square.
        Heightmap& heightmap = m_Data->GetHeightmap();
        heightmap.SetResolution(17, 17);
        heightmap.SetScale(Vector3f(1, 1, 1));
        Splats().SetAlphamapResolution(16);
        Splats().SetBaseMapResolution(16);
    }
    void TearDown() override
    {
        SetActiveColorSpaceQuery(nullptr);
        Object::DestroyAndFree(m_Data);
        for (Texture2D* texture : m_Textures)
            Object::DestroyAndFree(texture);
    }
    SplatDatabase& Splats() { return m_Data->GetSplatDatabase(); }
    Texture2D* NewTexture(int32_t size, const ColorRGBA8& color, TextureFormat format = kTexFormatRGBA32)
    {
        Texture2D* texture = Texture2D::CreateFromCode(kMemTerrain);
        texture->InitTexture(size, size, format, 0);
        std::vector<ColorRGBA8> pixels(size_t(size) * size_t(size), color);
        texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
        m_Textures.push_back(texture);
        return texture;
    }
    void AddLayer(Texture2D* texture, Vector2f tileSize = Vector2f(16, 16))
    {
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(texture);
        layer.tileSize = tileSize;
        Splats().GetSplats().push_back(layer);
    }
    void AddAlphamap(const ColorRGBA8& weights, int32_t size = 16)
    {
        Splats().GetAlphaTextures().push_back(PPtr<Texture2D>(NewTexture(size, weights)));
    }
    static ColorRGBA8 Pixel(Texture2D* texture, int32_t index = 0)
    {
        std::vector<ColorRGBA8> pixels(size_t(texture->GetDataWidth()) * size_t(texture->GetDataHeight()));
        EXPECT_TRUE(texture->GetPixels32(0, pixels.data(), int64_t(pixels.size())));
        return pixels[size_t(index)];
    }

    TerrainData* m_Data = nullptr;
    std::vector<Texture2D*> m_Textures;
};

void ExpectColor(const ColorRGBA8& expected, const ColorRGBA8& actual)
{
    EXPECT_EQ(int(expected.r), int(actual.r));
    EXPECT_EQ(int(expected.g), int(actual.g));
    EXPECT_EQ(int(expected.b), int(actual.b));
    EXPECT_EQ(int(expected.a), int(actual.a));
}
} // namespace

// Two layers over one alphamap: eight-bit and linear blends differ; weights above 255 in sum are neither
// normalised nor clamped; no layers give white.
TEST(BaseMapBlending, EightBitAndLinearBlendsOfTwoLayers)
{
    BaseMapLayerSampler layers[2];
    layers[0].pixels.resize_initialized(1, ColorRGBA8(255, 255, 255, 255));
    layers[1].pixels.resize_initialized(1, ColorRGBA8(0, 0, 0, 0));
    for (BaseMapLayerSampler& layer : layers)
        SetupBaseMapSampler(layer, 4, 1, 1, Vector2f(1, 1), Vector2f(0, 0));
    struct Case
    {
        uint8_t weights[2];
        bool linear;
        uint8_t expected;
    };
    const Case cases[] = {
        {{128, 127}, false, 127}, // (255 × 128) >> 8
        {{128, 127}, true, 180},  // √(128 / 255) × 255
        {{255, 0}, false, 254},
        {{0, 255}, true, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> weights;
        for (int t = 0; t < 4; ++t)
            weights.insert(weights.end(), c.weights, c.weights + 2);
        ColorRGBA8 out[16];
        (c.linear ? BlendBaseMapLinear : BlendBaseMap8Bit)(layers, 2, weights.data(), 2, 4, out);
        for (const ColorRGBA8& texel : out)
            ASSERT_EQ(int(c.expected), int(texel.r)) << int(c.weights[0]) << " linear " << c.linear;
    }

    // Two white layers at 200 each: 199 + 199 wraps instead of saturating at 255.
    layers[1].pixels[0] = ColorRGBA8(255, 255, 255, 255);
    const uint8_t heavy[8] = {200, 200, 200, 200, 200, 200, 200, 200};
    ColorRGBA8 out[16];
    BlendBaseMap8Bit(layers, 2, heavy, 2, 4, out);
    EXPECT_EQ(int(uint8_t(398)), int(out[0].r));
    EXPECT_EQ(int(uint8_t(398)), int(out[15].a));
}

// The sampler walks the layer's tiles: an offset of a whole tile samples like none, and a tile size that
// is zero, negative or not finite is one tile across, with finite steps.
TEST(BaseMapBlending, SamplerStepsOffsetsAndDamagedTileSizes)
{
    BaseMapLayerSampler plain;
    plain.width = plain.height = 8;
    SetupBaseMapSampler(plain, 16, 4, 2, Vector2f(4, 8), Vector2f(0, 0));
    EXPECT_EQ(uint32_t(4 * 8 * 65536 / 16), plain.xStep);
    EXPECT_EQ(uint32_t(2 * 8 * 65536 / 16), plain.yStep);
    EXPECT_EQ(plain.yStep / 2, plain.yStart);

    BaseMapLayerSampler shifted = plain;
    SetupBaseMapSampler(shifted, 16, 4, 2, Vector2f(4, 8), Vector2f(4, 8));
    EXPECT_EQ(plain.xStart, shifted.xStart);
    EXPECT_EQ(plain.yStart, shifted.yStart);

    SetupBaseMapSampler(shifted, 16, 4, 2, Vector2f(4, 8), Vector2f(2, 0));
    EXPECT_EQ(uint32_t(4 << 16), shifted.xStart) << "half a tile is half the texture";

    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {0.0f, -3.0f, inf, std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_EQ(1.0f, BaseMapTileCount(16, bad)) << bad;
        BaseMapLayerSampler sampler;
        sampler.width = sampler.height = 8;
        SetupBaseMapSampler(sampler, 16, BaseMapTileCount(16, bad), 1, Vector2f(bad, 1), Vector2f(1, 0));
        EXPECT_EQ(uint32_t(8 * 65536 / 16), sampler.xStep) << bad;
        EXPECT_EQ(0u, sampler.xStart) << bad;
    }
    EXPECT_EQ(4.0f, BaseMapTileCount(16, 4));
}

// One base-map texel covers about one texel of the chosen mip.
TEST(BaseMapBlending, MipMatchesTheBaseMapTexel)
{
    struct Case
    {
        int32_t size, mips, resolution;
        float tiles;
        int32_t expected;
    };
    const Case cases[] = {
        {256, 9, 256, 1, 0},   // one texel each
        {256, 9, 64, 1, 2},    // 16 texels under each base-map texel: two levels down
        {1024, 11, 512, 4, 3}, // four tiles: 128 base texels a tile for 1024 texels → log2(64)·0.5
        {256, 3, 16, 1, 2},    // clamped to the last mip
        {0, 1, 16, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ChooseBaseMapMip(c.size, c.size, c.mips, c.resolution, c.tiles, c.tiles))
            << c.size << " " << c.resolution;
}

// The base map blends the layers by the alphamap; the metallic/specular texture is a quarter of it
// and blends each layer's metallic value.
TEST_F(SplatBaseMapTest, GeneratesBaseMapAndMetallicTexture)
{
    AddLayer(NewTexture(4, ColorRGBA8(200, 100, 0, 255)));
    AddLayer(NewTexture(4, ColorRGBA8(0, 0, 200, 255)));
    AddAlphamap(ColorRGBA8(255, 0, 0, 0));
    Splats().GetSplats()[0].specularMetallic = Vector4f(0, 0, 0, 1);
    Splats().SetMaterialRequirements(false, true);

    LogCapture log;
    Splats().GenerateBaseMap(false);
    EXPECT_TRUE(log.Entries().empty());
    Texture2D* baseMap = Splats().GetBaseMap();
    ASSERT_NE(nullptr, baseMap);
    EXPECT_EQ(16, baseMap->GetDataWidth());
    EXPECT_EQ(kTexFormatRGBA32, baseMap->GetTextureFormat());
    EXPECT_TRUE(baseMap->HasMipMap());
    EXPECT_EQ(61u, baseMap->GetHideFlags());
    EXPECT_EQ(int32_t(kTexWrapClamp), baseMap->GetSettings().m_WrapV);
    ExpectColor(ColorRGBA8(199, 99, 0, 254), Pixel(baseMap, 37));
    EXPECT_FALSE(Splats().IsBaseMapDirty());

    Texture2D* metallic = Splats().GetBaseMapMetallic();
    ASSERT_NE(nullptr, metallic);
    EXPECT_EQ(4, metallic->GetDataWidth());
    ExpectColor(ColorRGBA8(254, 254, 254, 254), Pixel(metallic, 5));

    // Regenerated in place into the same textures.
    Splats().GetSplats()[0].tileSize = Vector2f(0, 0);
    Splats().GenerateBaseMap(false);
    EXPECT_EQ(baseMap, Splats().GetBaseMap());
}

// Without layers the base map is white; a missing layer texture samples white, unreadable pixels black,
// each said with the terrain data.
TEST_F(SplatBaseMapTest, MissingAndUnreadableLayerTextures)
{
    Splats().GenerateBaseMap(false);
    ExpectColor(ColorRGBA8(255, 255, 255, 255), Pixel(Splats().GetBaseMap(), 100));

    AddLayer(nullptr);
    Texture2D* empty = Texture2D::CreateFromCode(kMemTerrain);
    m_Textures.push_back(empty);
    AddLayer(empty);
    AddAlphamap(ColorRGBA8(255, 255, 0, 0));
    LogCapture log;
    Splats().GenerateBaseMap(false);
    EXPECT_TRUE(log.Contains("TerrainData is missing splat texture 0.", kLogModeError));
    EXPECT_TRUE(log.Contains("Failed to get pixels of splat texture", kLogModeError));
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.message.find("splat texture") != std::string::npos)
            EXPECT_EQ(m_Data->GetInstanceID(), entry.instanceID);
    ExpectColor(ColorRGBA8(254, 254, 254, 254), Pixel(Splats().GetBaseMap(), 3));
}

// Alphamap checks: a null one, one of the wrong size after the first, and a first one whose size wins
// over the stored resolution.
TEST_F(SplatBaseMapTest, AlphamapMessagesAndWeights)
{
    for (int k = 0; k < 9; ++k)
        AddLayer(NewTexture(1, ColorRGBA8(10, 10, 10, 10)));
    AddAlphamap(ColorRGBA8(1, 2, 3, 4), 8);
    AddAlphamap(ColorRGBA8(5, 6, 7, 8), 16);
    Splats().GetAlphaTextures().push_back(PPtr<Texture2D>());

    LogCapture log;
    dynamic_array<uint8_t> weights(kMemTempAlloc);
    Splats().ReadAlphamaps(false, weights);
    EXPECT_TRUE(
        log.Contains("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: "
                     "please resave the terrain asset.",
                     kLogModeWarning));
    EXPECT_TRUE(log.Contains(
        "splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.", kLogModeError));
    EXPECT_TRUE(log.Contains("splatdatabase alphamap 2 is null", kLogModeError));
    EXPECT_TRUE(log.Contains("splatdatabase alphamap 1 is invalid", kLogModeError));
    EXPECT_TRUE(log.Contains("splatdatabase alphamap 2 is invalid", kLogModeError));
    EXPECT_EQ(8, Splats().GetAlphamapResolution());
    ASSERT_EQ(size_t(8 * 8 * 9), weights.size());
    const uint8_t expected[9] = {1, 2, 3, 4, 0, 0, 0, 0, 0};
    for (size_t t : {size_t(0), size_t(63)})
        for (size_t k = 0; k < 9; ++k)
            EXPECT_EQ(int(expected[k]), int(weights[t * 9 + k])) << t << " " << k;
}

// Missing alphamaps are made: slot 0 gives layer 0 full weight; both new textures carry the same number.
TEST_F(SplatBaseMapTest, MissingAlphamapsAreMade)
{
    for (int k = 0; k < 5; ++k)
        AddLayer(NewTexture(1, ColorRGBA8(10, 10, 10, 10)));
    Splats().GetAlphaTextures().resize_initialized(2, PPtr<Texture2D>());
    Splats().GenerateBaseMap(false);
    Splats().EnsureAlphamapTextures();
    EXPECT_TRUE(Splats().IsBaseMapDirty());
    const char* colours[2] = {"slot 0", "slot 1"};
    for (int i = 0; i < 2; ++i)
    {
        Texture2D* alpha = Splats().GetAlphaTextures()[size_t(i)];
        ASSERT_NE(nullptr, alpha) << colours[i];
        m_Textures.push_back(alpha);
        EXPECT_STREQ("SplatAlpha 2", alpha->GetName());
        EXPECT_EQ(kTexFormatARGB32, alpha->GetTextureFormat());
        EXPECT_EQ(16, alpha->GetDataWidth());
        ExpectColor(i == 0 ? ColorRGBA8(255, 0, 0, 0) : ColorRGBA8(0, 0, 0, 0), Pixel(alpha, 200));
    }
}

// The loading thread gives up while a texture is not in memory; the main thread then makes the base map.
// Made on the loading thread, the textures are registered by the main thread.
TEST_F(SplatBaseMapTest, ThreadedPathAndMainThreadFinish)
{
    AddLayer(NewTexture(2, ColorRGBA8(40, 80, 120, 255)));
    Splats().GetAlphaTextures().push_back(PPtr<Texture2D>());
    Splats().PostLoadThreaded();
    EXPECT_EQ(nullptr, Splats().GetBaseMapMetallic()) << "gave up";
    EXPECT_TRUE(Splats().IsBaseMapDirty());
    Splats().PostLoad();
    m_Textures.push_back(Splats().GetAlphaTextures()[0]);
    ASSERT_NE(nullptr, Splats().GetBaseMap());
    ExpectColor(ColorRGBA8(39, 79, 119, 254), Pixel(Splats().GetBaseMap(), 7));

    TerrainData* other = static_cast<TerrainData*>(
        Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
    other->ResetDefaults();
    SplatDatabase& splats = other->GetSplatDatabase();
    splats.SetBaseMapResolution(16);
    splats.SetAlphamapResolution(16);
    splats.GetSplats() = Splats().GetSplats();
    splats.GetAlphaTextures() = Splats().GetAlphaTextures();
    splats.PostLoadThreaded();
    ASSERT_NE(nullptr, splats.GetBaseMapMetallic());
    EXPECT_EQ(0, splats.GetBaseMapMetallic()->GetInstanceID());
    EXPECT_EQ(nullptr, splats.GetBaseMap()) << "not registered yet";
    splats.PostLoad();
    ASSERT_NE(nullptr, splats.GetBaseMap());
    EXPECT_NE(0, splats.GetBaseMapMetallic()->GetInstanceID());
    EXPECT_EQ(61u, splats.GetBaseMap()->GetHideFlags());
    ExpectColor(ColorRGBA8(39, 79, 119, 254), Pixel(splats.GetBaseMap(), 7));
    Object::DestroyAndFree(other);
}

// A change of the active colour space makes the base map again, blending sRGB layers in linear.
TEST_F(SplatBaseMapTest, ColourSpaceChangeRegenerates)
{
    Texture2D* white = NewTexture(1, ColorRGBA8(255, 255, 255, 255));
    white->SetStoredColorSpaceNoApply(1);
    AddLayer(white);
    AddLayer(NewTexture(1, ColorRGBA8(0, 0, 0, 0)));
    AddAlphamap(ColorRGBA8(128, 127, 0, 0));
    Splats().GenerateBaseMap(false);
    EXPECT_EQ(127, int(Pixel(Splats().GetBaseMap()).r));
    SetActiveColorSpaceQuery([] { return 1; });
    Texture2D* baseMap = Splats().GetBaseMap();
    ASSERT_NE(nullptr, baseMap);
    EXPECT_EQ(180, int(Pixel(baseMap).r));
    EXPECT_EQ(1, baseMap->GetStoredColorSpace());
    EXPECT_EQ(1, Splats().GetColorSpace());
}

// Resolutions from a damaged file are kept within the engine's limits, said once with the terrain data.
TEST_F(SplatBaseMapTest, DamagedResolutionsAreClamped)
{
    struct Case
    {
        int32_t alphamap, baseMap, expectedAlphamap, expectedBaseMap;
    };
    const Case cases[] = {{0, 1 << 30, 16, 2048}, {-5, 4, 16, 16}, {4096, 512, 2048, 512}};
    for (const Case& c : cases)
    {
        Splats().SetAlphamapResolution(c.alphamap);
        Splats().SetBaseMapResolution(c.baseMap);
        LogCapture log;
        m_Data->CheckConsistency();
        EXPECT_EQ(c.expectedAlphamap, Splats().GetAlphamapResolution());
        EXPECT_EQ(c.expectedBaseMap, Splats().GetBaseMapResolution());
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_NE(std::string::npos, log.Entries()[0].message.find("'Moor'"));
    }
    LogCapture log;
    m_Data->CheckConsistency();
    EXPECT_TRUE(log.Entries().empty());
}
