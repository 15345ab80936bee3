/*
 * Registers the flare asset type and resolves its texture reference for drawing.
 */
#include "Runtime/RenderLoops/Effects/Flare.h"

#include "Runtime/RenderLoops/Effects/FlareTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Textures/Base/Texture.h"

PLIMO_REGISTER_CLASS(Flare, 121);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Flare)

Flare::Flare(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

const FlareAsset& Flare::GetDrawingData() const
{
    Object* texture = m_FlareTexture;
    // Resolved again on each call, so the result follows reference changes; an object that is no
    // texture counts as null.
    m_Data.texture = texture != nullptr && texture->Is<Texture>() ? static_cast<Texture*>(texture) : nullptr;
    return m_Data;
}
