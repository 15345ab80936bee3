#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemRenderer;

// Which part of a texture each particle shows: a tile of a grid sheet (the whole sheet or one row) or one
// sprite of a list. Per particle it gives a frame position in [0, 1) that the writers turn into
// coordinates.
class UVModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("UVModule")

    // A frame of sprite mode, stored as a reference to any object; only sprites are used.
    struct SpriteData
    {
        DECLARE_SERIALIZE_TYPE("SpriteData")
        struct SpriteReference
        {
            static constexpr bool kIsObjectReference = true;
            static const char* GetTypeString() { return "PPtr<Object>"; }
            int GetInstanceID() const { return m_InstanceID; }
            void SetInstanceID(int id) { m_InstanceID = id; }
            int32_t m_InstanceID = 0;
        };
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(sprite);
        }
        SpriteReference sprite;
    };

    UVModule();
    void Reset();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(mode);
        TRANSFER(frameOverTime);
        TRANSFER(startFrame);
        TRANSFER(tilesX);
        TRANSFER(tilesY);
        TRANSFER(animationType);
        TRANSFER(rowIndex);
        TRANSFER(cycles);
        TRANSFER(uvChannelMask);
        TRANSFER(flipU);
        TRANSFER(flipV);
        TRANSFER(randomRow);
        transfer.Align();
        TRANSFER(sprites);
        transfer.Align();
    }

    // Clamps the stored fields into their ranges; run after every transfer.
    void CheckConsistency();

    // One frame position per particle (count rounded up to four: the arrays have the room).
    void ComputeFrames(const ParticleBuffer& buffer, float* frames, size_t count) const;

    // Rebuilds the sprite rectangles and binds (or unbinds) the sprites' texture on the renderer.
    void ApplySprites(ParticleSystemRenderer& renderer);

    // Whether the renderer gets a frame array: more than one tile, or sprites.
    bool NeedsFrames() const { return enabled && (mode == 1 || tilesX * tilesY > 1); }
    const SpriteUVRecord* GetSpriteRecords() const { return m_SpriteRecords.data(); }
    size_t GetSpriteRecordCount() const { return m_SpriteRecords.size(); }
    bool HasBoundTexture() const { return m_BoundTexture; }

    int32_t mode;
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    int32_t tilesX, tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    int32_t uvChannelMask;
    float flipU, flipV;
    bool randomRow;
    dynamic_array<SpriteData> sprites;

private:
    dynamic_array<SpriteUVRecord> m_SpriteRecords;
    bool m_BoundTexture = false;
};
