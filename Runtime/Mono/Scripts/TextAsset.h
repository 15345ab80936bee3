#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

// A block of text or raw bytes carried from the data files to scripts; zero bytes are kept.
class TextAsset : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
public:
    TextAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TextAsset() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const core::string& GetText() const { return m_Script; }
    void SetText(const core::string& text) { m_Script.assign(text.c_str(), text.size()); }

protected:
    core::string m_Script;
};
