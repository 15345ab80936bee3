#pragma once

#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/SceneGraph/Objects/Object.h"

// Base of every named asset class.
class NamedObject : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)
public:
    NamedObject(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // Defined in NamedObjectTransfer.h for the classes that serialize a named object's fields.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    ConstantString m_Name;
};
