/*
 * Defines the field order in which terrain data and its parts are read, written and searched for
 * references, one Transfer template per type. TerrainData::Transfer starts the walk and hands over
 * to the splat, detail and height parts; the trees are reached through the detail part. Where a
 * part's layout or meaning has changed, its version is set first and older data is converted after
 * the fields have been read. Changing the order, names or alignment of the fields changes the
 * stored form.
 */
#pragma once

// The stored form of terrain data, for every transfer that reads or writes it (the data writer's among
// them).

#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

template <class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    TRANSFER(texture);
    TRANSFER(normalMap);
    TRANSFER(tileSize);
    TRANSFER(tileOffset);
    TRANSFER(specularMetallic);
    TRANSFER(smoothness);
}

template <class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Splats);
    transfer.Align();
    TRANSFER(m_AlphaTextures);
    transfer.Align();
    TRANSFER(m_AlphamapResolution);
    TRANSFER(m_BaseMapResolution);
    TRANSFER(m_ColorSpace);
    TRANSFER(m_MaterialRequiresMetallic);
    TRANSFER(m_MaterialRequiresSmoothness);
    transfer.Align();
}

template <class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    TRANSFER(bounds);
    TRANSFER(layerIndices);
    transfer.Align();
    TRANSFER(numberOfObjects);
    transfer.Align();
}

template <class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(prototype);
    TRANSFER(prototypeTexture);
    TRANSFER(minWidth);
    TRANSFER(maxWidth);
    TRANSFER(minHeight);
    TRANSFER(maxHeight);
    TRANSFER(noiseSpread);
    TRANSFER(bendFactor);
    TRANSFER(healthyColor);
    TRANSFER(dryColor);
    TRANSFER(lightmapFactor);
    TRANSFER(renderMode);
    TRANSFER(usePrototypeMesh);
    // Layers stored before the choice was recorded used their mesh whenever they had one.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        // Needs prototype to be read already, and replaces whatever usePrototypeMesh holds: 1 if
        // the reference resolves to a GameObject, 0 if it is missing or something else.
        const Object* object = Object::IDToPointer(prototype.GetInstanceID());
        usePrototypeMesh = object != nullptr && object->Is<GameObject>() ? 1 : 0;
    }
}

template <class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    TRANSFER(prefab);
    TRANSFER(bendFactor);
}

template <class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    // The seven fields take 12 + 6 * 4 = 36 bytes, which is kMinStreamedSize; a field added here
    // must be counted there too. temporaryDistance is left out because culling rewrites it.
    TRANSFER(position);
    TRANSFER(widthScale);
    TRANSFER(heightScale);
    TRANSFER(rotation);
    TRANSFER(color);
    TRANSFER(lightmapColor);
    TRANSFER(index);
}

template <class TransferFunction>
void TreeDatabase::Transfer(TransferFunction& transfer)
{
    // Sets no version, since these fields lie inside the detail record and share its version. Tree
    // indices are not checked against the prototypes here; RemoveInvalidTrees does that.
    TRANSFER(m_TreeInstances);
    transfer.Align();
    TRANSFER(m_TreePrototypes);
    transfer.Align();
}

template <class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_Patches);
    transfer.Align();
    TRANSFER(m_DetailPrototypes);
    transfer.Align();
    TRANSFER(m_PatchCount);
    TRANSFER(m_PatchSamples);
    TRANSFER(m_RandomRotations);
    transfer.Align();
    // Named by hand because the stored name has no m_ prefix, unlike the member name that TRANSFER
    // uses.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    TRANSFER(m_WavingGrassStrength);
    TRANSFER(m_WavingGrassAmount);
    TRANSFER(m_WavingGrassSpeed);
    // Called directly, not through transfer.Transfer, so the tree fields are laid inline between
    // the grass settings and the atlas flag, with no record of their own.
    m_Trees->Transfer(transfer);
    TRANSFER(m_PreloadTextureAtlasData);
    transfer.Align();
    // Older data was placed without the prefabs' scales.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        m_Trees->SetIgnorePrefabScale(true);
}

template <class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_Heights);
    transfer.Align();
    TRANSFER(m_PrecomputedError);
    transfer.Align();
    TRANSFER(m_MinMaxPatchHeights);
    transfer.Align();
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_Thickness);
    TRANSFER(m_Levels);
    TRANSFER(m_Scale);
    // Tables stored before version 2 were computed otherwise: they are made anew, the stored heights
    // made consistent first.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        // Both tables are emptied so that no old value survives, and this stands after the last
        // field because PrepareLODData needs the stored heights, size and levels.
        m_PrecomputedError.clear_dealloc();
        m_MinMaxPatchHeights.clear_dealloc();
        PrepareLODData();
    }
}

template <class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The users and the bounds scale are not stored.
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase");
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase");
    // The heightmap holds no references.
    if (!transfer.IsRemapPPtrTransfer())
        transfer.Transfer(m_Heightmap, "m_Heightmap");
}
