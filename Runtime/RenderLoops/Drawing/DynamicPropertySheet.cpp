/*
 * Translates the per-draw flags into the base sheet's options; without a flag, neither option is
 * passed on.
 */
#include "Runtime/RenderLoops/Drawing/DynamicPropertySheet.h"

void DynamicPropertySheet::SetVector(int32_t nameId, const Vector4f& value, int flags)
{
    int options = 0;
    if ((flags & kColor) != 0)
        options |= kOptionGamma;
    if ((flags & kAppend) != 0)
        options |= kOptionNoSearch;
    ShaderPropertySheet::SetVector(nameId, value, options);
}
