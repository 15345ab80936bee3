/*
 * Animates particle texture coordinates over a sheet, either a grid of tiles or a list of sprites.
 * ComputeFrames turns age and seed into a position from 0 to 1 across the sheet, or within one row
 * of it. In sprite mode (mode 1) ApplySprites rebuilds the coordinate records and binds the
 * sprites' texture to the renderer, and m_BoundTexture remembers that binding so that it is
 * released once when no longer wanted. CheckConsistency keeps the tile counts and cycles in the
 * ranges this arithmetic needs.
 */
#include "Runtime/Particles/Modules/UVModule.h"

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// The largest frame position below 1.
const float kLastFramePosition = std::bit_cast<float>(0x3F7FF972u);

// The fraction above the floor, so negative input wraps upwards: -0.25 gives 0.75. The value must
// fit an int32_t, as the cast truncates through one.
float FracOf(float x)
{
    const float c = float(int32_t(x));
    return x - (c > x ? c - 1.0f : c);
}

float FloorValue(float x)
{
    const float c = float(int32_t(x));
    return c > x ? c - 1.0f : c;
}

// Stays below 1 because FracOf would turn a position of exactly 1 into 0 and show the first frame
// in place of the last.
void ClampFrameScalar(MinMaxCurve& curve)
{
    const float value = curve.GetScalar();
    curve.SetScalar(value < 0.0f ? 0.0f : std::min(value, kLastFramePosition));
    curve.UpdateOptimized();
}

float ClampShare(float value)
{
    return value < 0.0f ? 0.0f : std::min(value, 1.0f);
}
} // namespace

UVModule::UVModule() : sprites(kMemParticles), m_SpriteRecords(kMemParticles)
{
    Reset();
}

void UVModule::Reset()
{
    mode = 0;
    frameOverTime.Init(kMinMaxCurveCurve, 0.9999f);
    startFrame.Init(kMinMaxCurveConstant, 0.0f);
    tilesX = tilesY = 1;
    animationType = 0;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    flipU = flipV = 0.0f;
    randomRow = true;
    sprites.resize_initialized(1);
    sprites[0] = SpriteData();
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, int32_t(0), int32_t(1));
    // The tile counts are raised to 1 before rowIndex is clamped, since std::clamp needs an upper
    // bound no lower than 0. They also serve as divisors in ComputeFrames.
    tilesX = std::max(int32_t(1), tilesX);
    tilesY = std::max(int32_t(1), tilesY);
    // A whole number of runs; NaN and huge values end at one run.
    const float whole = std::isfinite(cycles) && std::fabs(cycles) < 2.1e9f ? std::trunc(cycles) : 1.0f;
    // 2.7 cycles become 2, while 0.4 and negative values become 1.
    cycles = std::max(1.0f, whole);
    rowIndex = std::clamp(rowIndex, int32_t(0), tilesY - 1);
    ClampFrameScalar(frameOverTime);
    ClampFrameScalar(startFrame);
    flipU = ClampShare(flipU);
    flipV = ClampShare(flipV);
}

void UVModule::ComputeFrames(const ParticleBuffer& buffer, float* frames, size_t count) const
{
    // The loop below works on whole groups of four, so frames must have room for the rounded
    // count: 5 particles take 8 elements.
    const size_t rounded = (count + 3) & ~size_t(3);
    const float* ages = buffer.agePercent.data();
    const uint32_t* seeds = buffer.particleSeed.data();
    // frames first takes the frame curve, then the frame position in place.
    EvaluateMinMaxCurveByAge(frameOverTime, ages, seeds, kUVModuleFrameOverTimeSalt, frames, count);
    // The start frame does not follow age: its curve is read at time 0, and only the random blend
    // differs between particles.
    const MinMaxCurveAtTime start = EvaluateMinMaxCurveAtTime(startFrame, 0.0f);
    const bool constantStart = startFrame.GetMode() == kMinMaxCurveConstant;
    const float C = cycles;

    float rowStart = 0.0f, rowHeight = 1.0f;
    const bool singleRow = mode != 1 && animationType == 1;
    if (singleRow)
    {
        // A row's share of the sheet. On a 4 by 4 sheet it is 4 * (1 / 16) = 0.25, so row 2 starts
        // at 0.5 and a value of 0.5 within it gives 0.625.
        rowHeight = float(tilesX) * (1.0f / (float(tilesX) * float(tilesY)));
        rowStart = rowHeight * FloorValue(float(tilesY) * (float(rowIndex) * rowHeight));
    }
    const bool pickRow = singleRow && randomRow;
    for (size_t i = 0; i < rounded; ++i)
    {
        const float S = constantStart ? start.base : start.Evaluate(ModuleRandom01(seeds[i], kUVModuleStartFrameSalt));
        const float value = FracOf(S + C * frames[i]);
        // The row is drawn from the seed with its own salt, so it is independent of the frame's
        // progress. On 4 rows a draw of 0.6 gives floor(2.4), row 2.
        if (!singleRow)
            frames[i] = value;
        else if (pickRow)
            frames[i] = rowHeight * FloorValue(float(tilesY) * ModuleRandom01(seeds[i], kUVModuleRandomRowSalt)) +
                        rowHeight * value;
        else
            frames[i] = rowStart + rowHeight * value;
    }
}

void UVModule::ApplySprites(ParticleSystemRenderer& renderer)
{
    if (!enabled || mode != 1)
    {
        if (m_BoundTexture)
        {
            renderer.ReleaseSheetTexture();
            m_BoundTexture = false;
        }
        return;
    }
    m_SpriteRecords.resize_uninitialized(0);
    int32_t firstTexture = 0;
    float firstWidth = 0.0f;
    Texture2D* texture = nullptr;
    bool mixedTextures = false;
    for (const SpriteData& entry : sprites)
    {
        Sprite* sprite = ObjectCast<Sprite>(Object::IDToPointer(entry.sprite.GetInstanceID()));
        if (sprite == nullptr)
            continue;
        const SpriteRenderData& rd = sprite->GetRenderData();
        Texture2D* own = rd.texture;
        // A missing or empty texture would make every coordinate infinite.
        const float W = own != nullptr ? float(std::max(own->GetDataWidth(), int32_t(1))) : 1.0f;
        const float H = own != nullptr ? float(std::max(own->GetDataHeight(), int32_t(1))) : 1.0f;
        const Rectf& rect = rd.textureRect;
        // The first sprite found sets the texture and the unit of size; a width of 0 is replaced
        // by 1 because later records divide by it.
        if (m_SpriteRecords.empty())
        {
            firstTexture = rd.texture.GetInstanceID();
            firstWidth = rect.width > 0.0f ? rect.width : 1.0f;
            texture = own;
        }
        else if (rd.texture.GetInstanceID() != firstTexture)
            mixedTextures = true;
        const Vector2f& pivot = sprite->GetPivot();
        // Holds the corners in texture shares, the pivot's offset from the centre, then the size
        // relative to the first width. A 32 by 64 rectangle at (64, 32) on a 256 by 128 texture
        // spans 0.25 to 0.375 across and 0.25 to 0.75 up, with sizes 1 and 2 if it comes first.
        m_SpriteRecords.push_back({rect.x / W, rect.y / H, (rect.x + rect.width) / W, (rect.y + rect.height) / H,
                                   0.5f - pivot.x, 0.5f - pivot.y, rect.width / firstWidth,
                                   rect.height / firstWidth});
    }
    // One draw binds one texture: sprites of others would show the wrong texels.
    if (mixedTextures)
        std::fill(m_SpriteRecords.begin(), m_SpriteRecords.end(), m_SpriteRecords[0]);
    // With no sprite found, one placeholder record keeps the list from being empty, and a texture
    // bound earlier is released.
    if (m_SpriteRecords.empty())
    {
        m_SpriteRecords.push_back({0, 0, 0, 0, 0, 0, 1, 1});
        if (m_BoundTexture)
        {
            renderer.ReleaseSheetTexture();
            m_BoundTexture = false;
        }
        return;
    }
    renderer.BindSheetTexture(texture != nullptr ? texture->GetTextureID() : 0);
    m_BoundTexture = true;
}
