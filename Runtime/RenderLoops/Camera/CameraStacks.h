#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <cstdint>

class Camera;
class RenderTexture;
struct RenderSurfaceBase;

// Where a camera draws: cameras with equal keys, one after the other, form a stack that shares its
// target (the first clears, the later ones draw on top).
struct CameraStackKey
{
    Rectf viewport;
    RenderTexture* targetTexture;
    RenderSurfaceBase* colorBuffers[kMaxColorRenderTargets];
    RenderSurfaceBase* depthBuffer;
    int32_t targetDisplay;
    // How many colour buffers are set and are not the back buffer's; not compared.
    int32_t explicitBufferCount;
    int32_t stereo;
    int32_t reserved;

    static CameraStackKey FromCamera(const Camera& camera);
    bool operator==(const CameraStackKey& other) const;
    bool operator!=(const CameraStackKey& other) const { return !(*this == other); }
};

struct CameraStack
{
    CameraStack() : cameras(kMemTempAlloc) {}
    dynamic_array<int32_t> cameras;
    CameraStackKey key{};
    bool needsIntermediate = false;
    bool hdr = false;
    bool deferred = false;
    bool antiAliased = false;
    bool hasCommandBuffers = false;
};

// Consecutive live, enabled cameras of the list with equal keys share a stack; the stacks' flags are
// those of any of their cameras, HDR only where the graphics tier allows it and anti-aliasing only for
// forward stacks with more than one sample.
void BuildCameraStacks(const dynamic_array<int32_t>& cameras, dynamic_array<CameraStack>& stacks);

enum CameraStackTargetType : int32_t
{
    // Into the stack's intermediate texture; the last camera's final filters write the real target.
    kCameraStackIntoIntermediate = 0,
    kCameraStackIntoTargetTexture = 1,
    kCameraStackIntoBackBuffer = 2,
};

constexpr int kBuiltinRenderTextureTypeCount = 20;

// The rendering state of one stack (or of one standalone render): its target type, the intermediate
// texture and the built-in textures the loops ask for, all given back when the stack is done.
struct CameraStackState
{
    CameraStackState() { Reset(); }
    CameraStackState(const CameraStackState&) = delete;
    CameraStackState& operator=(const CameraStackState&) = delete;

    void Reset();
    // A standalone render's state for its one camera; the camera's current target follows.
    void InitForCamera(Camera& camera);
    int32_t ChooseTargetType() const;
    RenderTexture* GetCameraTarget();
    RenderTexture* GetFilterTarget(bool final);
    RenderTexture* GetFinalTarget() const;
    void SetTargetTexture(RenderTexture* texture) { key.targetTexture = texture; }
    // The texture of the type for this stack, made on first request; null (with a warning) when the pool
    // cannot make it. Type 1 is the active render texture.
    RenderTexture* GetBuiltinTarget(int type, int width, int height, int depthFormat, int colorFormat,
                                    uint32_t flags, int readWrite, int antiAliasing);

    RenderTexture* builtinTargets[kBuiltinRenderTextureTypeCount];
    StereoRenderTexture intermediateTarget;
    int32_t targetType;
    Camera* currentCamera;
    Camera* firstCamera;
    Camera* lastCamera;
    CameraStackKey key{};
    int32_t currentEye;
    bool needsIntermediate;
    bool hdr;
    bool deferred;
    bool antiAliased;
    bool firstStack;
    bool hasCommandBuffers;
};

void BeginCameraStack(CameraStackState& state, const CameraStack& stack, bool firstStack);
// Only stereo stacks have work here, and no VR device exists: nothing happens for the mono types.
void EndCameraStack(CameraStackState& state);
void ReleaseCameraStackTargets(CameraStackState& state);
// Stereo target types (3 to 5) need the VR device, which this program never installs; a type outside
// them is reported and gives none.
RenderTexture* GetStereoTarget(int32_t targetType);

// The state of the stack being rendered, beside the render list's current camera; null outside one.
CameraStackState* GetCurrentCameraStackState();
void SetCurrentCameraStackState(CameraStackState* state);

// Binds the camera's targets (its current target, else its target buffers or the back buffer); true
// when the bound colour buffer is the back buffer's.
bool PrepareTargets(Camera& camera);

// The colour format of a stack's intermediate texture.
int ChooseIntermediateColorFormat(bool hdrRequested, bool deferred);
// Samples of anti-aliased targets: 1 without device support, else the quality level's setting in 1..8.
int GetAntiAliasingSampleCount();
// The current tier lets cameras render in HDR.
bool IsTierHDREnabled();

// For command buffers: 4 the camera's depth-normals texture, 3 its depth texture, 2 its current target;
// within a stack 1 the active render texture and others the stack's built-in textures.
RenderTexture* GetBuiltinRenderTexture(Camera& camera, int type);

// Makes the camera current with a one-camera stack state for a render outside the render list, and
// puts back what was current when it ends.
class CameraRenderScope
{
public:
    explicit CameraRenderScope(Camera& camera);
    ~CameraRenderScope();
    CameraRenderScope(const CameraRenderScope&) = delete;
    CameraRenderScope& operator=(const CameraRenderScope&) = delete;
    CameraStackState& GetState() { return m_State; }

private:
    CameraStackState m_State;
    Camera* m_SavedCamera;
    CameraStackState* m_SavedState;
};
