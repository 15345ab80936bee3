#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class Camera;
class Texture;
class Transform;
struct ShaderPassContext;

// What a flare draws: images of its texture, laid out by one of six layouts, strung along the axis from
// the flare through the screen's centre.
struct FlareElement
{
    DECLARE_SERIALIZE_TYPE("FlareElement")
    // Defined in FlareTransfer.h.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t imageIndex = 0;
    // 0 at the flare, 1 at the screen's centre, beyond it past the centre.
    float position = 0.0f;
    float size = 10.0f;
    ColorRGBA color = ColorRGBA(1, 1, 1, 1);
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;
};

struct FlareAsset
{
    Texture* texture = nullptr;
    int32_t textureLayout = 0;
    bool useFog = true;
    dynamic_array<FlareElement> elements = dynamic_array<FlareElement>(kMemRenderer);
};

struct FlareEntry
{
    ColorRGBA color = ColorRGBA(0, 0, 0, 0);
    // World position, or the light's forward direction for a directional flare.
    Vector3f position = Vector3f(0, 0, 0);
    int32_t flareInstanceID = 0;
    // The asset's drawing data, from whoever resolves the flare reference; null draws nothing.
    const FlareAsset* asset = nullptr;
    Transform* transform = nullptr;
    uint32_t layerMask = ~0u;
    uint32_t ignoreLayers = ~0u;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

// The lens flares lights ask for, by slot index (-1 means none); freed slots are reused. Each camera that
// shows flares keeps one visibility per slot, fading in and out over the frames.
class LensFlareRegistry
{
public:
    LensFlareRegistry() = default;
    ~LensFlareRegistry() { Clear(); }
    LensFlareRegistry(const LensFlareRegistry&) = delete;
    LensFlareRegistry& operator=(const LensFlareRegistry&) = delete;

    int32_t AddFlare();
    bool UpdateFlare(int32_t handle, int32_t flareInstanceID, Transform* transform, bool directional,
                     const ColorRGBA& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    void SetFlareAsset(int32_t handle, const FlareAsset* asset);
    // The slot stays for reuse.
    void RemoveFlare(int32_t handle);

    const FlareEntry* Find(int32_t handle) const;
    size_t GetUsedCount() const;

    // Cameras showing flares: a new one starts with every flare hidden.
    void AddCamera(const Camera* camera);
    void RemoveCamera(const Camera* camera);
    // Null for a camera without an entry.
    const float* GetVisibilities(const Camera* camera) const;

    // Moves every used flare's visibility one step towards what the camera sees: hidden beyond the far
    // plane or off the viewport, else visible unless the occlusion ray hits something. The step is the
    // flare's fade speed times deltaTime; fading out goes at half that.
    void UpdateFlareVisibility(const Camera& camera, float deltaTime);

    void Clear();

private:
    struct CameraVisibility
    {
        const Camera* camera;
        dynamic_array<float>* values;
    };
    CameraVisibility* FindCamera(const Camera* camera);

    dynamic_array<FlareEntry> m_Entries = dynamic_array<FlareEntry>(kMemRenderer);
    dynamic_array<CameraVisibility> m_Cameras = dynamic_array<CameraVisibility>(kMemRenderer);

    friend void RenderFlares(const Matrix4x4f& worldToCamera, ShaderPassContext& passContext);
};

LensFlareRegistry& GetLensFlareRegistry();

// The UV rectangle (uMin, vMin, uMax, vMax) of an image of a flare texture layout, before insets.
void GetFlareImageRect(int32_t layout, int32_t imageIndex, float rect[4]);

// The corners of a flare element's quad of half extents (sx, sy) around its view-space centre, in the
// order the quad is drawn. In view space they lie in the view plane; in world space (stereo cameras)
// they face the camera from the centre moved to world space, upright with the camera's up axis, or with
// the world's for elements that rotate.
void GetFlareQuadCorners(const Matrix4x4f& cameraToWorld, bool worldSpace, bool rotate, const Vector3f& centre,
                         float sx, float sy, Vector3f corners[4]);
// Draws the current camera's visible flares after its render loop, one draw per run of flares sharing a
// texture.
void RenderFlares(const Matrix4x4f& worldToCamera, ShaderPassContext& passContext);
