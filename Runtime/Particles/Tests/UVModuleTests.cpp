/*
 * Checks the texture sheet module: the correction of stored settings, the frame value worked out
 * for each particle, and the records and texture binding made from a list of sprites. Frame values
 * are fractions of the whole sheet, so a single row covers 1 / tilesY of the range. The frame
 * tests need only a particle buffer with known ages and seeds. The sprite tests need a renderer on
 * a game object, because ApplySprites both fills the module's records and sets or clears the
 * texture property on that renderer.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Particles at the given ages, seeds 0, 1, 2, ...
struct SheetParticles
{
    ParticleBuffer buffer;
    std::vector<float> frames;

    explicit SheetParticles(const std::vector<float>& ages)
    {
        EXPECT_TRUE(buffer.Resize(ages.size()));
        for (size_t i = 0; i < ages.size(); ++i)
        {
            buffer.agePercent[i] = ages[i];
            buffer.particleSeed[i] = uint32_t(i);
        }
        // The arrays' room up to a multiple of four is written too.
        for (size_t i = ages.size(); i < buffer.GetCapacity(); ++i)
        {
            // These slots lie past the particle count, so they are reached through the raw pointer
            // and not through the array's own index.
            buffer.agePercent.data()[i] = 0;
            buffer.particleSeed.data()[i] = 0;
        }
        // Sized by capacity and not by count, which leaves room for output in whole groups of
        // four. The -1 lies outside the expected results, so a value never computed shows up.
        frames.assign(buffer.GetCapacity(), -1.0f);
    }

    void Compute(const UVModule& uv) { uv.ComputeFrames(buffer, frames.data(), buffer.GetParticleCount()); }
};

// Birth, a spread of middle ages and a point just before death, in rising order, which the row
// test needs when it compares neighbours.
std::vector<float> SheetAges()
{
    return {0, 10, 25, 50, 75, 90, 99.9f};
}

// The seed whose row draw is exactly 1.0.
constexpr uint32_t kSeedOfWholeRowDraw = 148879;
} // namespace

TEST(UVModule, AStoredSheetOutsideItsRangesLoadsCorrected)
{
    auto* system = static_cast<ParticleSystem*>(
        Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject));
    UVModule& stored = system->GetModules().uv;
    // The fields are set directly, so the bad values reach the stored bytes and it is the second
    // system, reading them, that has to show the corrections.
    stored.tilesX = 0;
    stored.tilesY = -3;
    stored.cycles = 2.7f;
    stored.rowIndex = 7;
    stored.animationType = 4;
    stored.frameOverTime.Init(kMinMaxCurveConstant, 3.0f);
    stored.startFrame.Init(kMinMaxCurveConstant, -1.0f);
    stored.flipU = -0.5f;
    stored.flipV = 4.0f;
    stored.sprites.resize_initialized(2);
    stored.sprites[1].sprite.SetInstanceID(1234);
    dynamic_array<uint8_t> bytes = WriteObject(*system);
    auto* read = static_cast<ParticleSystem*>(
        Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject));
    ReadObject(*read, bytes);
    const UVModule& uv = read->GetModules().uv;
    EXPECT_EQ(uv.tilesX, 1);
    EXPECT_EQ(uv.tilesY, 1);
    // Cycles are cut to a whole number, so 2.7 becomes 2 and not 3.
    EXPECT_EQ(uv.cycles, 2.0f);
    // With tilesY corrected to 1, row 0 is the only one left.
    EXPECT_EQ(uv.rowIndex, 0);
    EXPECT_EQ(uv.animationType, 1);
    // The upper limit stays just below 1, because a value of exactly 1 would wrap round to the
    // first frame.
    EXPECT_EQ(uv.frameOverTime.GetScalar(), 0.9999f);
    EXPECT_EQ(uv.startFrame.GetScalar(), 0.0f);
    EXPECT_EQ(uv.flipU, 0.0f);
    EXPECT_EQ(uv.flipV, 1.0f);
    ASSERT_EQ(uv.sprites.size(), 2u);
    // The first entry was left null, so this also shows that entries keep their places.
    EXPECT_EQ(uv.sprites[1].sprite.GetInstanceID(), 1234);
    // These systems were created without a game object, so they are destroyed directly.
    Object::DestroyAndFree(system);
    Object::DestroyAndFree(read);
}

TEST(UVModule, FramesOverTheSheetARowOrARandomRow)
{
    // Both constant: the same value for every particle, whatever its age.
    {
        UVModule uv;
        uv.enabled = true;
        uv.frameOverTime.Init(kMinMaxCurveConstant, 0.5f);
        uv.startFrame.Init(kMinMaxCurveConstant, 0.75f);
        for (int mode : {0, 1})
        {
            uv.mode = mode;
            SheetParticles p(SheetAges());
            p.Compute(uv);
            for (size_t i = 0; i < SheetAges().size(); ++i)
                EXPECT_FLOAT_EQ(p.frames[i], 0.25f) << "mode " << mode << " particle " << i;
        }
    }

    // The whole sheet twice over a lifetime on the default ramp: frac(2 x 0.9999 t).
    {
        UVModule uv;
        uv.enabled = true;
        uv.cycles = 2;
        SheetParticles p(SheetAges());
        p.Compute(uv);
        for (size_t i = 0; i < SheetAges().size(); ++i)
        {
            // At age 50 this is 0.9999, still the end of the first pass; at 75 it is 1.49985,
            // which leaves 0.49985 of the second.
            const float f = 2.0f * 0.9999f * SheetAges()[i] * 0.01f;
            EXPECT_NEAR(p.frames[i], f - std::floor(f), 1e-5f) << i;
        }
    }

    // Row 2 of 4: within [0.5, 0.75), rising with age.
    {
        UVModule uv;
        uv.enabled = true;
        uv.tilesX = 3;
        uv.tilesY = 4;
        uv.animationType = 1;
        uv.rowIndex = 2;
        // The row is drawn at random by default, as the last case relies on, so the fixed rowIndex
        // takes effect only with this off.
        uv.randomRow = false;
        SheetParticles p(SheetAges());
        p.Compute(uv);
        for (size_t i = 0; i < SheetAges().size(); ++i)
        {
            EXPECT_GE(p.frames[i], 0.5f) << i;
            // Even at age 99.9 the value is about 0.5 + 0.25 x 0.9989 = 0.7497, so it stays out of
            // row 3.
            EXPECT_LT(p.frames[i], 0.75f) << i;
            if (i != 0)
                EXPECT_GT(p.frames[i], p.frames[i - 1]);
        }
    }

    // A random row drawing exactly 1.0 lands on row tilesY: a value of at least 1.
    {
        UVModule uv;
        uv.enabled = true;
        uv.tilesX = 2;
        uv.tilesY = 4;
        uv.animationType = 1;
        uv.frameOverTime.Init(kMinMaxCurveConstant, 0.5f);
        ASSERT_EQ(ModuleRandom01(kSeedOfWholeRowDraw, kUVModuleRandomRowSalt), 1.0f);
        SheetParticles p({50, 50});
        p.buffer.particleSeed[0] = kSeedOfWholeRowDraw;
        p.Compute(uv);
        // The row is floor(4 x 1.0) = 4, which starts at 4 x 0.25 = 1, and half a row is added:
        // 1.125. The result is not wrapped back into the sheet.
        EXPECT_FLOAT_EQ(p.frames[0], 1.0f + 0.25f * 0.5f);
        const float row = std::floor(4.0f * ModuleRandom01(1, kUVModuleRandomRowSalt));
        // Seed 1 has an ordinary draw, so the same formula is checked beside the extreme one.
        EXPECT_FLOAT_EQ(p.frames[1], 0.25f * row + 0.25f * 0.5f);
    }
}

namespace
{
// Gives each test its own game object with a renderer and helpers for making textures and sprites.
// The renderer belongs to the host and goes with it; textures and sprites belong to no game
// object, so the fixture keeps them in a list and frees them after the host.
class UVModuleSpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        renderer = static_cast<ParticleSystemRenderer*>(
            AddComponent(*host, ParticleSystemRenderer::GetClassTypeRecord()));
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override
    {
        DestroyObjectImmediateChecked(host, true);
        for (Object* object : objects)
            Object::DestroyAndFree(object);
    }

    Texture2D* NewTexture(int width, int height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemTexture));
        // Listed before it is initialised, so it is freed even if the next check fails.
        objects.push_back(texture);
        texture->ResetDefaults();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        return texture;
    }

    // Returns the instance ID because the module refers to its sprites by ID. The same rectangle
    // serves as the sprite's own and as its place in the texture.
    int32_t NewSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot)
    {
        auto* sprite = static_cast<Sprite*>(
            Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
        objects.push_back(sprite);
        sprite->SetRect(rect);
        sprite->SetPivot(pivot);
        sprite->GetRenderData().texture = texture;
        sprite->GetRenderData().textureRect = rect;
        return sprite->GetInstanceID();
    }

    // Reads back what the renderer would use. Both a missing property sheet and a sheet without
    // this texture give -1.
    int32_t BoundTexture() const
    {
        const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
        if (sheet == nullptr)
            return -1;
        const int offset = sheet->FindTextureValueOffset(FastPropertyName::IDFromString("_MainTex"));
        return offset < 0 ? -1 : sheet->GetValueAt<ShaderPropertySheet::TexEnv>(offset)->textureID;
    }

    void SetSprites(UVModule& uv, const std::vector<int32_t>& ids)
    {
        uv.enabled = true;
        uv.mode = 1;
        uv.sprites.resize_initialized(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            uv.sprites[i].sprite.SetInstanceID(ids[i]);
    }

    GameObject* host = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    std::vector<Object*> objects;
};
} // namespace

TEST_F(UVModuleSpriteTest, SpritesGiveRectanglesAndBindTheirTexture)
{
    Texture2D* texture = NewTexture(256, 128);
    UVModule uv;
    // A null entry and a non-sprite are skipped.
    SetSprites(uv, {NewSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f)), 0, texture->GetInstanceID(),
                    NewSprite(texture, Rectf(128, 64, 128, 64), Vector2f(0.25f, 1.0f))});
    // The two usable entries are the first and the last, so their records close up to indices 0
    // and 1.
    uv.ApplySprites(*renderer);
    ASSERT_EQ(uv.GetSpriteRecordCount(), 2u);
    const SpriteUVRecord& a = uv.GetSpriteRecords()[0];
    const SpriteUVRecord& b = uv.GetSpriteRecords()[1];
    // Rectangles are divided by the texture size: 64 / 256 and 32 / 128 both give 0.25.
    EXPECT_FLOAT_EQ(a.uMax, 0.25f);
    EXPECT_FLOAT_EQ(a.vMax, 0.25f);
    EXPECT_FLOAT_EQ(b.uMin, 0.5f);
    EXPECT_FLOAT_EQ(b.vMin, 0.5f);
    EXPECT_FLOAT_EQ(b.pivotX, 0.25f);
    // The pivot is stored as its distance from the centre: 0.5 - 1.0 = -0.5, and 0.5 - 0.25 = 0.25
    // for x.
    EXPECT_FLOAT_EQ(b.pivotY, -0.5f);
    EXPECT_FLOAT_EQ(b.scaleX, 2.0f) << "relative to the first sprite's width";
    // The height is measured against the first sprite's width as well, 64 / 64 = 1, which keeps
    // the second sprite's 2 to 1 shape.
    EXPECT_FLOAT_EQ(b.scaleY, 1.0f);
    EXPECT_EQ(BoundTexture(), int32_t(texture->GetTextureID()));
    EXPECT_TRUE(uv.HasBoundTexture());

    // Leaving sprite mode clears the binding at the next preparation.
    uv.mode = 0;
    // The mode alone changes nothing on the renderer; the binding is dropped in this call.
    uv.ApplySprites(*renderer);
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_FALSE(uv.HasBoundTexture());
}

TEST_F(UVModuleSpriteTest, SpritesOfTwoTexturesAllShowTheFirstAndNoneUsableUnbinds)
{
    Texture2D* first = NewTexture(64, 64);
    Texture2D* second = NewTexture(64, 64);
    UVModule uv;
    SetSprites(uv, {NewSprite(first, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f)),
                    NewSprite(second, Rectf(32, 32, 32, 32), Vector2f(0.5f, 0.5f))});
    uv.ApplySprites(*renderer);
    ASSERT_EQ(uv.GetSpriteRecordCount(), 2u);
    // By its own rectangle the second record would start at 32 / 64 = 0.5. It has the first
    // sprite's range of 0 to 0.5, since only the first texture is bound.
    EXPECT_FLOAT_EQ(uv.GetSpriteRecords()[1].uMin, 0.0f);
    EXPECT_FLOAT_EQ(uv.GetSpriteRecords()[1].uMax, 0.5f);
    EXPECT_EQ(BoundTexture(), int32_t(first->GetTextureID()));

    SetSprites(uv, {0});
    uv.ApplySprites(*renderer);
    // A list without a usable sprite still gives one record, with an empty rectangle and scale 1,
    // so the record count does not fall to 0.
    ASSERT_EQ(uv.GetSpriteRecordCount(), 1u);
    EXPECT_EQ(uv.GetSpriteRecords()[0].uMax, 0.0f);
    EXPECT_EQ(uv.GetSpriteRecords()[0].scaleX, 1.0f);
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
}
