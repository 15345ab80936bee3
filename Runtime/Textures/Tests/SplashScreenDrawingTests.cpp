#include "Platform/Clock/PlatformClock.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"
#include "Runtime/Textures/Tests/RenderTextureFixture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
uint64_t s_DrawingTicks = 0;

uint64_t DrawingTicks()
{
    return s_DrawingTicks;
}

bool DrawingNanosecondTicks(uint32_t* numerator, uint32_t* denominator)
{
    *numerator = *denominator = 1;
    return true;
}

// The splash drawn on the recording device (a 1024 x 768 back buffer) with the GUI-texture shader in the
// shader name map, player settings with the splash on, and a clock moved by hand.
class SplashDrawing : public RenderTextureFixture
{
protected:
    void SetUp() override
    {
        RenderTextureFixture::SetUp();
        FastPropertyName::InitializeRegistry();
        SetPlatformTickSource(&DrawingTicks);
        SetPlatformTimebaseSource(&DrawingNanosecondTicks);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateObjectOfType(ScriptMapper::GetClassTypeRecord(), 0, kMemShader));
        SetGameManager(kScriptMapper, m_Mapper);
        m_Shader = Shader::CreateFromCode("Hidden/Internal-GUITexture");
        m_Mapper->AddShader(m_Shader, core::string("Hidden/Internal-GUITexture", kMemTempAlloc));
        m_Settings = static_cast<PlayerSettings*>(
            Object::CreateObjectOfType(PlayerSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Settings->ResetDefaults();
        SplashScreenSettings& splash = m_Settings->GetSplashScreenSettings();
        splash.m_ShowPlimoSplashScreen = true;
        splash.m_SplashScreenOverlayOpacity = 0.0f;
        splash.m_SplashScreenBackgroundColor = ColorRGBA(0.2f, 0.4f, 0.6f, 1.0f);
        SetGameManager(kPlayerSettings, m_Settings);
        ResetSplashScreen();
    }
    void TearDown() override
    {
        ResetSplashScreen();
        SetGameManager(kPlayerSettings, nullptr);
        Object::DestroyAndFree(m_Settings);
        SetGameManager(kScriptMapper, nullptr);
        Object::DestroyAndFree(m_Mapper);
        Object::DestroyAndFree(m_Shader);
        SetPlatformTickSource(nullptr);
        SetPlatformTimebaseSource(nullptr);
        RenderTextureFixture::TearDown();
    }

    static void Advance(double seconds) { s_DrawingTicks += static_cast<uint64_t>(seconds * 1e9); }

    SplashScreenSettings& Splash() { return m_Settings->GetSplashScreenSettings(); }

    // The immediate quads drawn by one call.
    template <class Draw>
    std::vector<RenderTextureRecordingDevice::ImmediateRecord> Quads(Draw draw)
    {
        s_Device->immediate.clear();
        s_Device->TakeLog();
        draw();
        return s_Device->immediate;
    }

    static void ExpectQuad(const RenderTextureRecordingDevice::ImmediateRecord& quad, const Rectf& rect,
                           const Rectf& uv, const ColorRGBA& color)
    {
        ASSERT_EQ(4u, quad.vertices.size());
        const float xs[4] = {rect.x, rect.x, rect.x + rect.width, rect.x + rect.width};
        const float ys[4] = {rect.y, rect.y + rect.height, rect.y + rect.height, rect.y};
        const float us[4] = {uv.x, uv.x, uv.x + uv.width, uv.x + uv.width};
        const float vs[4] = {uv.y, uv.y + uv.height, uv.y + uv.height, uv.y};
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(xs[i], quad.vertices[i].x, 1e-3f);
            EXPECT_NEAR(ys[i], quad.vertices[i].y, 1e-3f);
            EXPECT_NEAR(us[i], quad.vertices[i].u, 1e-5f);
            EXPECT_NEAR(vs[i], quad.vertices[i].v, 1e-5f);
        }
        EXPECT_NEAR(color.r, quad.color.r, 1e-5f);
        EXPECT_NEAR(color.g, quad.color.g, 1e-5f);
        EXPECT_NEAR(color.b, quad.color.b, 1e-5f);
        EXPECT_NEAR(color.a, quad.color.a, 1e-5f);
    }

    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
    PlayerSettings* m_Settings = nullptr;
};

// Sprites as the splash sees them: an engine logo 64 x 32 and another logo 32 x 32, both in the lower
// left of one 128 x 64 texture.
const int32_t kEngineLogoSprite = 7001;
const int32_t kOtherLogoSprite = 7002;
Texture2D* s_LogoTexture = nullptr;

int32_t FindTestEngineLogo()
{
    return kEngineLogoSprite;
}

bool ReadTestSprite(int32_t sprite, SplashSpriteData& data)
{
    if (sprite != kEngineLogoSprite && sprite != kOtherLogoSprite)
        return false;
    data.width = sprite == kEngineLogoSprite ? 64.0f : 32.0f;
    data.height = 32.0f;
    data.textureRect = Rectf(0, 0, data.width, data.height);
    data.texture = s_LogoTexture;
    return true;
}

class SplashLogos : public SplashDrawing
{
protected:
    void SetUp() override
    {
        SplashDrawing::SetUp();
        s_LogoTexture = Make<Texture2D>();
        s_LogoTexture->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 1);
        SplashSpriteAccess access;
        access.findEngineLogo = &FindTestEngineLogo;
        access.read = &ReadTestSprite;
        SetSplashSpriteAccess(access);
        // Static logos: the zoom is the layout's.
        Splash().m_SplashScreenAnimation = 0;
    }
    void TearDown() override
    {
        SetSplashSpriteAccess(SplashSpriteAccess());
        s_LogoTexture = nullptr;
        SplashDrawing::TearDown();
    }

    void AddLogo(int32_t sprite, float seconds)
    {
        SplashScreenSettings::Logo logo;
        logo.logo.SetInstanceID(sprite);
        logo.duration = seconds;
        Splash().m_SplashScreenLogos.push_back(logo);
    }
};

// On the 1024 x 768 screen the logos share (64, 0, 896, 768); the engine logo's band is 0.21 x 768 high.
const float kBand = 0.21f * 768;
const Rectf kEngineLogoAlone(64 + (896 - 2 * kBand) / 2, 384 - 0.105f * 768, 2 * kBand, kBand);
const Rectf kEngineLogoBelow(64 + (896 - 2 * kBand) / 2, 0.275f * 768 - 0.105f * 768, 2 * kBand, kBand);
const Rectf kEngineUV(0, 0, 0.5f, 0.5f);

TEST_F(SplashLogos, TheEngineLogoAloneShowsForTwoSecondsThenTheBackgroundFades)
{
    BeginSplashScreen();
    // Half-way through its fade-in (0.4 of 0.8 s), light on dark: white at half alpha, halved for the shader.
    Advance(0.4);
    auto quads = Quads([] { DrawSplashScreen(false); });
    ASSERT_EQ(2u, quads.size());
    ExpectQuad(quads[1], kEngineLogoAlone, kEngineUV, ColorRGBA(0.5f, 0.5f, 0.5f, 0.25f));
    Advance(0.6);
    quads = Quads([] { DrawSplashScreen(false); });
    ASSERT_EQ(2u, quads.size());
    ExpectQuad(quads[1], kEngineLogoAlone, kEngineUV, ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(IsSplashScreenPastFirstStage());

    Advance(1.1);
    EXPECT_EQ(1u, Quads([] { DrawSplashScreen(false); }).size()) << "past two seconds: the fade, no logo";
    EXPECT_TRUE(IsSplashScreenPastFirstStage());
}

// Each row: the logos listed, and what the first one's frame shows a second in.
TEST_F(SplashLogos, ListedLogosShowOverTheirTimeWithTheEngineLogoBelowUnlessListed)
{
    struct Case
    {
        const char* name;
        int32_t logo;
        int style;
        size_t quads;
        Rectf logoRect;
        Rectf logoUV;
        ColorRGBA logoColor;
    };
    // The other logo (aspect 1) fills 0.8 of the upper half's height, anchored at its bottom; dark on
    // light draws the engine logo black.
    const Case cases[] = {
        {"another logo, engine logo below", kOtherLogoSprite, 0, 3,
         Rectf(64 + (896 - 0.8f * 384) / 2, 384, 0.8f * 384, 0.8f * 384), Rectf(0, 0, 0.25f, 0.5f),
         ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f)},
        {"the engine logo listed, not drawn below", kEngineLogoSprite, 0, 2, kEngineLogoAlone, kEngineUV,
         ColorRGBA(0, 0, 0, 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetSplashScreen();
        Splash().m_SplashScreenLogos.clear();
        Splash().m_SplashScreenLogoStyle = c.style;
        AddLogo(c.logo, 0.5f);
        AddLogo(0, 3.0f);
        BeginSplashScreen();
        Advance(1.0);
        auto quads = Quads([] { DrawSplashScreen(false); });
        ASSERT_EQ(c.quads, quads.size());
        ExpectQuad(quads[1], c.logoRect, c.logoUV, c.logoColor);
        if (c.quads == 3)
            ExpectQuad(quads[2], kEngineLogoBelow, kEngineUV, ColorRGBA(0, 0, 0, 0.5f));

        // A half-second logo stays two seconds; the empty slot after it draws no logo, while the engine
        // logo below stays for the whole five seconds of logos.
        Advance(1.1);
        quads = Quads([] { DrawSplashScreen(false); });
        EXPECT_FALSE(IsSplashScreenPastFirstStage());
        ASSERT_EQ(c.quads - 1, quads.size());
        if (c.quads == 3)
            ExpectQuad(quads[1], kEngineLogoBelow, kEngineUV, ColorRGBA(0, 0, 0, 0.5f));
        Advance(3.0);
        EXPECT_EQ(1u, Quads([] { DrawSplashScreen(false); }).size());
        EXPECT_TRUE(IsSplashScreenPastFirstStage());
    }
}

TEST_F(SplashDrawing, TheBackgroundColourCoversTheScreenThenFadesOut)
{
    BeginSplashScreen();
    // Without the engine logo the first update moves on to the fade; asked to clear, it clears first.
    auto quads = Quads([] { DrawSplashScreen(true); });
    EXPECT_EQ(1, std::count(s_Device->log.begin(), s_Device->log.end(), std::string("clear:7")));
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(kPrimitiveQuads, quads[0].topology);
    // The vertex colour is halved for the shader, which doubles it.
    ExpectQuad(quads[0], Rectf(0, 0, 1024, 768), Rectf(0, 0, 1, 1), ColorRGBA(0.1f, 0.2f, 0.3f, 0.5f));

    // A quarter second into the half-second fade: t = 0.5, smoothstep 0.5, alpha 0.5. No clear any more.
    Advance(0.25);
    quads = Quads([] { DrawSplashScreenAndWatermarks(); });
    EXPECT_EQ(0, std::count(s_Device->log.begin(), s_Device->log.end(), std::string("clear:7")));
    ASSERT_EQ(1u, quads.size());
    ExpectQuad(quads[0], Rectf(0, 0, 1024, 768), Rectf(0, 0, 1, 1), ColorRGBA(0.1f, 0.2f, 0.3f, 0.25f));

    // Paused, the fade stands at full colour.
    SetSplashScreenTimerPaused(true);
    quads = Quads([] { DrawSplashScreenAndWatermarks(); });
    ASSERT_EQ(1u, quads.size());
    EXPECT_FLOAT_EQ(0.5f, quads[0].color.a);
    SetSplashScreenTimerPaused(false);

    Advance(0.3);
    EXPECT_TRUE(Quads([] { DrawSplashScreenAndWatermarks(); }).empty()) << "finished: nothing more is drawn";
}

TEST_F(SplashDrawing, ABackgroundTextureFillsTheScreenAtItsAspectAndZoomsSlowly)
{
    Texture2D* landscape = Make<Texture2D>();
    Splash().m_SplashScreenBackgroundLandscape.SetInstanceID(landscape->GetInstanceID());
    Splash().m_SplashScreenBackgroundLandscapeAspect = 2.0f;
    Splash().m_SplashScreenBackgroundLandscapeUvs = Rectf(0, 0, 1, 1);
    Splash().m_SplashScreenAnimation = 1;
    BeginSplashScreen();
    SetSplashScreenTimerPaused(true);
    // 1024 x 768 at aspect 2 shows the middle two thirds of the texture's width; white over a texture.
    auto quads = Quads([] { DrawSplashScreen(false); });
    ASSERT_EQ(1u, quads.size());
    ExpectQuad(quads[0], Rectf(0, 0, 1024, 768), Rectf(1.0f / 6, 0, 2.0f / 3, 1), ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));

    // The dolly zooms the background by 0.2 x 0.05 per second about its centre.
    Advance(1.0);
    quads = Quads([] { DrawSplashScreen(false); });
    ASSERT_EQ(1u, quads.size());
    const float scale = 0.99f;
    ExpectQuad(quads[0], Rectf(0, 0, 1024, 768),
               Rectf(0.5f - scale / 3, 0.5f - scale / 2, scale * 2 / 3, scale), ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(SplashDrawing, NothingIsDrawnWithoutTheShaderOrWhenTheSplashIsOff)
{
    Splash().m_ShowPlimoSplashScreen = false;
    EXPECT_TRUE(Quads([] { DrawSplashScreenAndWatermarks(); }).empty());
    Splash().m_ShowPlimoSplashScreen = true;
    SetGameManager(kScriptMapper, nullptr);
    BeginSplashScreen();
    EXPECT_TRUE(Quads([] { DrawSplashScreen(true); }).empty());
    EXPECT_EQ(1, std::count(s_Device->log.begin(), s_Device->log.end(), std::string("clear:7")))
        << "the clear needs no shader";
    SetGameManager(kScriptMapper, m_Mapper);
}
} // namespace
