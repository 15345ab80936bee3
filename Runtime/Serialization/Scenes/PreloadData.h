#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

// What a scene (or the global managers) needs loaded before its own objects, and the asset bundles it
// depends on.
class PreloadData : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
public:
    PreloadData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PreloadData() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<core::string> m_Dependencies;
};
