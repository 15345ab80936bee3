/*
 * Carries a named object's name through a transfer by way of a temporary string.
 */
#pragma once

#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    // The name holds no reference.
    if (transfer.IsRemapPPtrTransfer())
        return;
    core::string name(GetName(), kMemTempAlloc);
    transfer.Transfer(name, "m_Name", kMetaHideInEditor);
    // A source without the field leaves the current name as it was.
    if (transfer.IsReading() && transfer.DidReadLastField())
        SetName(name.c_str());
}
