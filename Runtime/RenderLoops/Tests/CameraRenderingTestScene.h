/*
 * Builds what a camera render needs, from the device and shader runtime to the pass context and
 * texture pool, and takes it down again after each case. The device factory hands out a recording
 * device, so what a render does to the current device can be read back through the fixture's
 * pointer to it. Camera messages go to static handlers, which append to a shared event list and
 * may run an action set by the case. Both are static and outlive a case, so SetUp empties them
 * before the handlers are registered.
 */
#pragma once

// Cameras on game objects rendered through the camera render code on the recording device, which also
// keeps every clear. Each camera draws into its own 200 x 100 colour buffer unless a case gives it more.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Viewport, scissor and wireframe are simply stored and not passed on to the base class, while a
// clear is recorded first and then forwarded.
class ClearRecordingDevice : public DrawRecordingDevice
{
public:
    struct ClearCall
    {
        uint32_t flags;
        ColorRGBA color;
        // The rectangle at the moment of the clear, copied because a render may change or disable
        // the scissor afterwards. It is filled in even when the scissor is off.
        RectInt scissor;
    };
    void Clear(uint32_t flags, const ColorRGBA& color, float depth, int stencil) override
    {
        clears.push_back({flags, color, GetScissorRect()});
        DrawRecordingDevice::Clear(flags, color, depth, stencil);
    }
    // Kept, so that what a render changes and restores can be read back.
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override
    {
        // Setting a rectangle also enables the scissor. Disabling it keeps the rectangle, so
        // GetScissorRect alone does not tell whether it applies.
        m_Scissor = rect;
        m_ScissorEnabled = true;
    }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }
    void SetWireframe(bool wireframe) override { m_Wireframe = wireframe; }
    bool GetWireframe() override { return m_Wireframe; }
    // Grows over all renders of a case; a case that counts the clears of a single render has to
    // empty it first.
    std::vector<ClearCall> clears;

private:
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};
    bool m_ScissorEnabled = false;
    bool m_Wireframe = false;
};

class CameraRenderingScene : public ::testing::Test
{
public:
    // What the cameras' "OnPreRender" and "OnPostRender" handlers saw, as "pre:<name>" and "post:<name>".
    static std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }
    // Run inside a camera's "OnPreRender", once, then forgotten.
    static std::function<void(Camera&)>& PreRenderAction()
    {
        static std::function<void(Camera&)> action;
        return action;
    }

protected:
    void SetUp() override
    {
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(ClearRecordingDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        // Read, changed in one place and written back, so that the other hooks keep their values.
        GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
        hooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
        SetGfxDeviceNeighbourHooks(hooks);
        CreateGfxDevice(0);
        // The cast is unchecked and relies on the factory set above.
        device = static_cast<ClearRecordingDevice*>(&CurrentGfxDevice());
        ShaderLab::InitializeRuntime();
        // An existing context or pool is used as it is. The flags note what this fixture created,
        // and TearDown destroys nothing else.
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::Create();
            m_OwnsPassContext = true;
        }
        if (GetTemporaryRenderTexturePool() == nullptr)
        {
            CreateTemporaryRenderTexturePool();
            m_OwnsPool = true;
        }
        Events().clear();
        PreRenderAction() = nullptr;
        GetMessageHandler().RegisterClassCallback(Camera::GetClassTypeRecord(), kOnPreRender, &OnPreRender);
        GetMessageHandler().RegisterClassCallback(Camera::GetClassTypeRecord(), kOnPostRender, &OnPostRender);
        // Runs after both registrations, and in TearDown after both removals, so that the
        // supported bits match the callbacks.
        GetMessageHandler().BuildSupportedBits();
    }
    void TearDown() override
    {
        GetMessageHandler().RegisterClassCallback(Camera::GetClassTypeRecord(), kOnPreRender, nullptr);
        GetMessageHandler().RegisterClassCallback(Camera::GetClassTypeRecord(), kOnPostRender, nullptr);
        GetMessageHandler().BuildSupportedBits();
        PreRenderAction() = nullptr;
        // The hosts go while the pool still exists, because a camera being destroyed gives its
        // render textures back to it.
        for (GameObject* host : m_Hosts)
            DestroyObjectImmediateChecked(host, true);
        GetCameraRenderList().ClearCameras();
        GetCameraRenderList().SetCurrentCamera(nullptr);
        SetCurrentCameraStackState(nullptr);
        SetLightingServices(LightingServices());
        if (m_OwnsPool)
            DestroyTemporaryRenderTexturePool();
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        ShaderLab::CleanupRuntime();
        DestroyGfxDevice();
        // Reset after the shader runtime and the device are gone, since the hook for destroying
        // sub-programs may be needed until then.
        SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }

    // An orthographic camera at z = -10 looking down +z, clearing its buffer to the colour.
    Camera* AddCamera(const char* name, float depth = 0.0f, const ColorRGBA& background = ColorRGBA(0.5f, 0.25f, 1, 1))
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Hosts.push_back(host);
        host->SetName(name);
        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        // With the clip planes set below, the camera sees z from -9.5 to 40. Size 1 is half the
        // view's height, and the 200 x 100 target makes half its width 2.
        transform->SetPosition(Vector3f(0, 0, -10));
        Camera* camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
        RenderSurfaceBase& surface = m_Surfaces.emplace_back();
        surface.width = 200;
        surface.height = 100;
        surface.colorSurface = 1;
        RenderSurfaceBase* color = &surface;
        camera->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1);
        camera->SetNearClipPlane(0.5f);
        camera->SetFarClipPlane(50);
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetBackgroundColor(background);
        camera->SetDepth(depth);
        // Activated last, so that the camera goes live with its final depth, target and clear
        // settings.
        host->Activate();
        return camera;
    }

    // Swaps the scene's device for one of the given kind, for cases that read back more than clears.
    template <typename Device>
    void ReplaceDevice()
    {
        // Device must derive from ClearRecordingDevice, as the cast below does not check it. The
        // old device's records are lost with it, and the shader runtime is not initialised again.
        DestroyGfxDevice();
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(Device, kMemGfxDevice)(); });
        CreateGfxDevice(0);
        device = static_cast<ClearRecordingDevice*>(&CurrentGfxDevice());
    }

    void DestroyCamera(Camera* camera)
    {
        GameObject* host = &camera->GetGameObject();
        // Taken off the list first, or TearDown would destroy the host a second time. The camera
        // must come from AddCamera: erasing a host that is not found is undefined.
        m_Hosts.erase(std::find(m_Hosts.begin(), m_Hosts.end(), host));
        DestroyObjectImmediateChecked(host, true);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers both.
    RendererServicesScope services;
    ClearRecordingDevice* device = nullptr;

private:
    static void OnPreRender(Object* receiver, int, MessageData&)
    {
        Camera& camera = *static_cast<Camera*>(receiver);
        Events().push_back(std::string("pre:") + camera.GetGameObject().GetName());
        // The action is copied and its slot emptied before the call. It may render the same camera
        // again, and a nested "OnPreRender" must not find it still set.
        if (std::function<void(Camera&)> action = PreRenderAction())
        {
            PreRenderAction() = nullptr;
            action(camera);
        }
    }
    static void OnPostRender(Object* receiver, int, MessageData&)
    {
        Camera& camera = *static_cast<Camera*>(receiver);
        Events().push_back(std::string("post:") + camera.GetGameObject().GetName());
    }

    bool m_OwnsPassContext = false;
    bool m_OwnsPool = false;
    std::vector<GameObject*> m_Hosts;
    // A deque leaves its elements in place when it grows at the end, so the surface pointers
    // already handed to earlier cameras stay valid. A vector could move them.
    std::deque<RenderSurfaceBase> m_Surfaces;
};
