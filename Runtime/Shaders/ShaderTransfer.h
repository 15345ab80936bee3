/*
 * Passes a shader's stored fields through a transfer function in a fixed order: base class, parsed
 * form, platform blobs, dependencies, baked flag. A pointer remap visits only the base class and
 * the dependencies.
 */
#pragma once

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Shaders/Serialized/PlatformBlobsTransfer.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferShaderFields(transfer, nullptr);
}

template <class TransferFunction>
void Shader::TransferShaderFields(TransferFunction& transfer, const StoredPlatformBlobs* writtenBlobs)
{
    if (!transfer.IsRemapPPtrTransfer())
    {
        SerializedShader& parsed = GetParsedForm();
        transfer.Transfer(parsed, "m_ParsedForm");
        /* Without a device the null renderer is passed on, so shaders can be transferred before
           one exists. */
        const int renderer = IsGfxDevice() ? CurrentGfxDevice().GetRenderer() : kGfxRendererNull;
        /* Has to follow the parsed form's transfer, since on reading parsed.m_Name is filled only
           there. */
        TransferPlatformBlobs(transfer, m_ProgramBlob, renderer, parsed.m_Name.c_str(), writtenBlobs);
    }
    scenegraph_transfer::TransferPointerArray(m_Dependencies, "m_Dependencies", kNoTransferFlags, transfer);
    transfer.Align();
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}
