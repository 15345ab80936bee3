/*
 * Copies a texture's identifier, dimension, size and decode values into a plain struct, so that
 * binding it later needs no access to the texture object.
 */
#include "Runtime/RenderLoops/Lighting/TextureBindingInfo.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Images/TextureDecodeValues.h"
#include "Runtime/Textures/Base/Texture.h"

void FillTextureBindingInfo(TextureBindingInfo& out, const Texture* texture, bool useStoredID)
{
    if (texture == nullptr)
    {
        out.textureID = 0;
        return;
    }
    out.textureID = useStoredID ? texture->GetTextureID() : texture->GetUnscaledTextureID();
    out.dimension = static_cast<uint32_t>(texture->GetDimension());
    out.auxiliary = static_cast<uint32_t>(texture->GetAuxiliaryValue());
    texture->GetTexelSize(&out.texelSize[0], &out.texelSize[1]);
    const int32_t width = useStoredID ? texture->GetGPUWidth() : texture->GetDataWidth();
    const int32_t height = useStoredID ? texture->GetGPUHeight() : texture->GetDataHeight();
    // The size elements follow useStoredID, while the two reciprocals above come from the same
    // texture query in both modes.
    out.texelSize[2] = static_cast<float>(width);
    out.texelSize[3] = static_cast<float>(height);
    const bool linear = GetActiveColorSpace() == 1;
    // The linear flag is set only in a linear project and for a texture whose stored colour space
    // is nonzero.
    const Vector4f decode =
        GetTextureDecodeValues(texture->GetUsageMode(), linear && texture->GetStoredColorSpace() != 0);
    out.decode[0] = decode.x;
    out.decode[1] = decode.y;
    out.decode[2] = decode.z;
    out.decode[3] = decode.w;
}
