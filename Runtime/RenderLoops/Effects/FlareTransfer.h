/*
 * Defines how a flare and its elements are transferred, one template serving each kind of
 * transfer. The flare's function hands over its element list, and each element describes its own
 * fields.
 */
#pragma once

// The stored form of flares, for every transfer that reads or writes them (the data writer's among them).

#include "Runtime/RenderLoops/Effects/Flare.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

// Elements hold no object references; the flare's texture reference is transferred by the flare
// itself.
template <>
struct MightContainObjectReference<FlareElement>
{
    static constexpr bool value = false;
};

template <class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    // The order of these calls and their names define the stored layout, so changing either
    // affects existing data.
    transfer.Transfer(imageIndex, "m_ImageIndex");
    transfer.Transfer(position, "m_Position");
    transfer.Transfer(size, "m_Size");
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(useLightColor, "m_UseLightColor");
    transfer.Transfer(rotate, "m_Rotate");
    transfer.Transfer(zoom, "m_Zoom");
    transfer.Transfer(fade, "m_Fade");
    transfer.Align();
}

template <class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first.
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_Data.textureLayout, "m_TextureLayout");
    transfer.Transfer(m_Data.elements, "m_Elements");
    transfer.Transfer(m_Data.useFog, "m_UseFog");
    transfer.Align();
}
