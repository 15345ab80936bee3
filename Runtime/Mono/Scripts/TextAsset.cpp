/*
 * Registers the text asset class under ID 49 and serializes it, the base object's data first and
 * then the text as one string field.
 */
#include "Runtime/Mono/Scripts/TextAsset.h"

#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(TextAsset, 49);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

namespace
{
// The text node's flags as stored files carry them.
const uint32_t kTextMetaFlags = 0x4000001u;
} // namespace

TextAsset::TextAsset(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Script(kMemString)
{
}

TextAsset::~TextAsset() = default;

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Such a pass deals with object references only, and a string holds none.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Script, "m_Script", kTextMetaFlags);
}
