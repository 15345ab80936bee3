#pragma once

#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

// The group's stored form, for its own back ends and for the tools that write groups.
template <class TransferFunction>
void LODLevel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ScreenRelativeHeight, "m_ScreenRelativeHeight");
    transfer.Transfer(m_FadeTransitionWidth, "m_FadeTransitionWidth");
    transfer.Transfer(m_Renderers, "m_Renderers");
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    transfer.Align();
    transfer.Transfer(m_LODs, "m_LODs");
}
