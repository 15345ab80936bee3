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
        FastPropertyName::CleanupRegistry();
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
