#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Terrain/Trees/TreeImposterLayout.h"

#include <cstdint>

class Camera;
class GameObject;
class RenderTexture;
class TreeDatabase;

// The pictures far trees show: every prototype rendered side by side by a hidden orthographic camera,
// from the drawing camera's pitch and yaw. Re-rendered only when the view turns by 0.1 degree or more;
// after 16 stable frames a mipmapped copy takes over.
class TreeImposter
{
public:
    static constexpr int32_t kStableFramesForMipmaps = 16;

    explicit TreeImposter(const TreeDatabase& database);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // True when the texture in use changed (re-rendered or switched): users bind it again.
    bool Refresh(Camera& camera);

    RenderTexture* GetTexture() const { return m_Mipmapped ? m_MipmappedTexture : m_PlainTexture; }
    const TreeImposterLayout& GetLayout() const { return m_Layout; }
    // Columns 0-2 are the right, up and front axes the pictures were taken along.
    const Matrix4x4f& GetCameraMatrix() const { return m_CameraMatrix; }
    TreeImposterViewFactors GetViewFactors() const { return ComputeTreeImposterViewFactors(m_LastPitch); }
    bool IsMipmapped() const { return m_Mipmapped; }
    int32_t GetStableFrames() const { return m_StableFrames; }
    int32_t GetRenderCount() const { return m_RenderCount; }
    Camera* GetImposterCamera() const { return m_Camera; }

private:
    void Render();
    void RenderPrototype(size_t index);

    const TreeDatabase& m_Database;
    TreeImposterLayout m_Layout;
    bool HasCameraObject() const;

    GameObject* m_CameraObject = nullptr;
    // A scene load in a still world destroys the camera's game object: it is looked up by this first.
    int32_t m_CameraObjectID = 0;
    Camera* m_Camera = nullptr;
    RenderTexture* m_PlainTexture = nullptr;
    RenderTexture* m_MipmappedTexture = nullptr;
    float m_LastPitch;
    float m_LastYaw;
    bool m_Mipmapped = true;
    int32_t m_StableFrames = 0;
    int32_t m_RenderCount = 0;
    Matrix4x4f m_CameraMatrix;
};
