#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct AABB;
class GfxDevice;
class Material;
class MeshRenderer;
class Object;
class Texture2D;

// The GI debug view's drawing: one GI texture of a system as a framed rectangle five pixels in from the
// viewport origin, the UV layout of one renderer over it, and that renderer's bounds as a wire box.
// Main thread, inside a camera's rendering; every device state changed is put back.

// Lightmap UV sets: the baked ones and the realtime ones.
enum GIDebugUVSet : int32_t
{
    kGIDebugStaticUVs = 0,
    kGIDebugRealtimeUVs = 1,
};

extern const ColorRGBA kGIDebugOverlayColor;
extern const ColorRGBA kGIDebugScaledBorderColor;
extern const ColorRGBA kGIDebugUnscaledBorderColor;

// Where the texture and its one-pixel border go on a screen of the given size (viewport coordinates).
struct GIDebugTextureLayout
{
    RectInt texture;
    RectInt border;
};
// With scale > 0 the texture keeps its aspect in the scaled screen less the margins; else its own size.
GIDebugTextureLayout ComputeGIDebugTextureLayout(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth,
                                                 int32_t screenHeight, float scale);

// A null texture draws nothing. The screen size comes from the caller's screen.
void DrawGIDebugTexture(Texture2D* texture, int32_t uvSet, Object* object, int32_t type, float scale,
                        int32_t screenWidth, int32_t screenHeight);
void DrawGIDebugBounds(const AABB& bounds);

// The three passes; their result is the pass's channels, -1 when the shader is missing.
int SetGIDebugTexturePass(Texture2D* texture, int32_t type, const Vector4f& scaleOffset, const Vector4f& decode);
int SetGIDebugColorPass(const ColorRGBA& colour);
int SetGIDebugUVLayoutPass(const ColorRGBA& colour, const Vector4f& scaleOffset, int32_t uvSet);
// The texture pass's decode values and colour-space switch for a GI texture type.
Vector4f GetGIDebugDecodeValues(int32_t type, const Vector4f& bakedDecode);
float GetGIDebugConvertToLinear(int32_t type);

void SetLightmapSTBuiltins(const Vector4f& scaleOffset);
void DrawRendererUVLayout(int32_t uvSet, MeshRenderer& renderer);
// Twelve edges as lines: the bottom face's four, the top face's four, then each upright on its own;
// the box is grown by one percent.
void DrawWireBoxImmediate(GfxDevice& device, const AABB& bounds);
// Made hidden on the shader of that name; null when the shader is not found.
Material* CreateHiddenMaterialForShader(const char* shaderName);

// Saves the viewport and the world, view and projection matrices; gives them back on destruction.
class GIDebugDeviceState
{
public:
    GIDebugDeviceState();
    ~GIDebugDeviceState();
    GIDebugDeviceState(const GIDebugDeviceState&) = delete;
    GIDebugDeviceState& operator=(const GIDebugDeviceState&) = delete;

private:
    RectInt m_Viewport;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
