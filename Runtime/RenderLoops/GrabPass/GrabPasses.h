#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdint>

class Camera;
class RenderTexture;
class ShaderPropertySheetMap;
struct ShaderPassContext;

namespace ShaderLab
{
class Pass;

// A grab a render loop prepared: the texture's property in the sheet, the surface to copy into and the
// region of the current target to copy.
class GrabPassRecord : public ShaderPropertySheet
{
public:
    enum : uint8_t
    {
        kUnnamed = 1,
        kGrabbed = 2,
    };
    explicit GrabPassRecord(MemLabelIdentifier label) : ShaderPropertySheet(label) {}

    RenderSurfaceBase* colorSurface = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    uint8_t flags = 0;
};

// The whole active render texture, else the camera's rounded pixel rectangle.
RectInt GetGrabRect(const Camera& camera);
// The unnamed grab takes a new pool texture each time (the previous one goes back); a named grab reuses
// the texture taken earlier since the last release, without a new copy (reused set). Null when the pool
// has none.
RenderTexture* GetGrabTexture(const Camera& camera, int32_t grabName, bool unnamed, bool grabNow, bool* reused);
// Nothing without a current camera.
void GrabPassImmediate(int32_t passGrabName, ShaderPassContext& context);
// Takes the texture without copying and records the copy for GrabPassPrepared; true when the map holds a
// record for the pass's name afterwards.
bool PrepareGrabPass(ShaderPropertySheetMap& records, const Pass& pass, const Camera& camera);
void GrabPassPrepared(int32_t passGrabName, ShaderPassContext& context, const void* records);
// When a camera has finished: every grab texture goes back to the pool.
void ReleaseGrabTextures();
// When the pool itself is being discarded: the textures are only forgotten.
void ForgetGrabTextures();
} // namespace ShaderLab
