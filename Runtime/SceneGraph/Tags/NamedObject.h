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

protected:
    ConstantString m_Name;
};
