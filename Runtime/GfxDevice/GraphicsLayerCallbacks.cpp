/*
 * Holds the one shared set of callbacks and runs its drop list on request.
 */
#include "Runtime/GfxDevice/GraphicsLayerCallbacks.h"

namespace
{
constinit GraphicsLayerCallbacks s_Callbacks;
} // namespace

GraphicsLayerCallbacks& GetGraphicsLayerCallbacks()
{
    return s_Callbacks;
}

void DropIntermediateRenderers()
{
    s_Callbacks.dropIntermediateRenderers.Invoke();
}
