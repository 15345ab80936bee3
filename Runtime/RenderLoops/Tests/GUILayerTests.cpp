// The GUI layer's element registry as cameras draw and hit-test it, and DrawGUITexture's material values
// and pass checks. Elements here are mesh filters of their own game objects (any component will do; a
// GUI layer would bring a camera along), placed through a test element access.
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/GUI/GUIElementRegistry.h"
#include "Runtime/RenderLoops/GUI/GUILayer.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
std::map<int32_t, Rectf> s_ElementRects;
std::vector<int32_t> s_DrawnElements;

Rectf TestElementRect(Object& element, const Rectf&)
{
    return s_ElementRects[element.GetInstanceID()];
}
void DrawTestElement(Object& element, const Rectf&, ShaderPassContext&)
{
    s_DrawnElements.push_back(element.GetInstanceID());
}

class GUILayerElements : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        CreateGUIElementRegistry();
        s_ElementRects.clear();
        s_DrawnElements.clear();
        GUIElementAccess access;
        access.screenRect = &TestElementRect;
        access.draw = &DrawTestElement;
        SetGUIElementAccess(access);
    }
    void TearDown() override
    {
        SetGUIElementAccess(GUIElementAccess());
        DestroyGUIElementRegistry();
        for (int32_t id : m_Elements)
            if (Object* host = Object::IDToPointer(id))
                DestroyObjectImmediateChecked(host, true);
        CameraRenderingScene::TearDown();
    }
    // An element on the layer at local z with its screen rectangle, registered.
    MeshFilter* AddElement(const Rectf& rect, float z, uint32_t layer = 0)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        transform->SetLocalPosition(Vector3f(0, 0, z));
        MeshFilter* element = static_cast<MeshFilter*>(AddComponent(*host, MeshFilter::GetClassTypeRecord()));
        host->SetLayer(layer);
        host->Activate();
        m_Elements.push_back(host->GetInstanceID());
        s_ElementRects[element->GetInstanceID()] = rect;
        RequestGUIElementAdd(element->GetInstanceID());
        return element;
    }
    void Draw(uint32_t mask = ~0u) { RenderGUILayer(mask, *GetDefaultPassContext(), Rectf(0, 0, 200, 100)); }
    Object* Hit(float x, float y) { return HitTestGUIElements(~0u, Rectf(0, 0, 200, 100), x, y); }

    std::vector<int32_t> m_Elements;
};

// Keeps the texture coordinates and the number of immediate draws GUI textures make.
class ImmediateRecordingDevice : public ClearRecordingDevice
{
public:
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        us.push_back(x);
        ClearRecordingDevice::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateEnd() override
    {
        ++draws;
        ClearRecordingDevice::ImmediateEnd();
    }
    std::vector<float> us;
    int draws = 0;
};

class GUITextureDrawing : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        DestroyGfxDevice();
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(ImmediateRecordingDevice, kMemGfxDevice)(); });
        CreateGfxDevice(0);
        device = static_cast<ClearRecordingDevice*>(&CurrentGfxDevice());
    }
    ImmediateRecordingDevice& Recorder() { return *static_cast<ImmediateRecordingDevice*>(device); }
};
} // namespace

// A left border of 8 on a 64 x 64 texture takes the first eighth of it; pass -1 draws each pass of the
// material and a pass index one of them.
TEST_F(GUITextureDrawing, BordersCutTheTextureAndPassesSelectDraws)
{
    ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    runtime->AddSubShader(shaderlabtest::MakeSubShader({shaderlabtest::MakePass(), shaderlabtest::MakePass()}));
    Shader* shader = Shader::CreateFromCode("Test/GUI Slices");
    shader->SetShaderLabShader(runtime);
    runtime->PostLoad(shader);
    Material* material = Material::CreateMaterial(shader, 0);
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    texture->SetWidth(64);
    texture->SetHeight(64);

    DrawGUITexture(Rectf(0, 0, 32, 32), texture, Rectf(0, 0, 1, 1), 8, 0, 0, 0, ColorRGBA8(255, 255, 255, 255), 1, 0,
                   0, material, 1);
    EXPECT_EQ(Recorder().draws, 1);
    std::vector<float> columns = Recorder().us;
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    EXPECT_EQ(columns, (std::vector<float>{0.0f, 0.125f, 1.0f}));

    Recorder().draws = 0;
    DrawGUITexture(Rectf(0, 0, 32, 32), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA8(255, 255, 255, 255), 1, 0,
                   0, material, -1);
    EXPECT_EQ(Recorder().draws, 2);

    Object::DestroyAndFree(texture);
    Object::DestroyAndFree(material);
    shader->SetShaderLabShader(nullptr);
    PLIMO_DELETE(runtime, kMemShader);
    Object::DestroyAndFree(shader);
}

// Requests wait for the next draw; the draw goes from the lowest local z up and keeps to the mask's
// layers, skipping elements that no longer exist.
TEST_F(GUILayerElements, DrawingAppliesRequestsAndGoesUpInLocalZ)
{
    MeshFilter* front = AddElement(Rectf(0, 0, 10, 10), 5);
    MeshFilter* back = AddElement(Rectf(0, 0, 10, 10), -1);
    MeshFilter* onLayer2 = AddElement(Rectf(0, 0, 10, 10), 0, 2);
    EXPECT_EQ(Hit(5, 5), nullptr) << "not registered before a draw";
    Draw();
    EXPECT_EQ(s_DrawnElements, (std::vector<int32_t>{back->GetInstanceID(), onLayer2->GetInstanceID(),
                                                      front->GetInstanceID()}));
    s_DrawnElements.clear();
    Draw(~(1u << 2));
    EXPECT_EQ(s_DrawnElements, (std::vector<int32_t>{back->GetInstanceID(), front->GetInstanceID()}));

    RequestGUIElementRemove(back->GetInstanceID());
    DestroyObjectImmediateChecked(&front->GetGameObject(), true);
    s_DrawnElements.clear();
    Draw();
    EXPECT_EQ(s_DrawnElements, (std::vector<int32_t>{onLayer2->GetInstanceID()}));
}

// Rectangles are half open; layer 2 never takes hits; the highest z wins and equal z keeps the lower
// instance ID.
TEST_F(GUILayerElements, HitTestsFindTheTopmostElement)
{
    MeshFilter* low = AddElement(Rectf(10, 10, 20, 20), 0);
    MeshFilter* twin = AddElement(Rectf(10, 10, 20, 20), 0);
    MeshFilter* high = AddElement(Rectf(40, 40, 10, 10), 3);
    MeshFilter* under = AddElement(Rectf(40, 40, 10, 10), 1);
    AddElement(Rectf(60, 60, 10, 10), 9, 2);
    Draw();
    // Run-time IDs count down: the twin made second has the lower one.
    Object* lower = low->GetInstanceID() < twin->GetInstanceID() ? static_cast<Object*>(low) : twin;
    struct Case
    {
        float x, y;
        Object* expected;
    };
    const Case cases[] = {
        {10, 10, lower}, {29.9f, 29.9f, lower}, {30, 15, nullptr}, {15, 30, nullptr},
        {45, 45, high}, {65, 65, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.x, c.y), c.expected) << c.x << ", " << c.y;
    (void)under;
}

// The GUI layer's own test goes through its camera: a point on the camera rectangle's right or top edge
// misses the camera.
TEST_F(GUILayerElements, TheLayersHitTestKeepsToItsCamera)
{
    Camera* camera = AddCamera("GUI");
    GUILayer* layer = static_cast<GUILayer*>(AddComponent(camera->GetGameObject(), GUILayer::GetClassTypeRecord()));
    const Rectf pixels = camera->GetPixelRect();
    AddElement(Rectf(-10000, -10000, 20000, 20000), 0);
    Draw();
    EXPECT_NE(layer->HitTest(Vector3f(pixels.x + 1, pixels.y + 1, 0)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector3f(pixels.x + pixels.width, pixels.y + 1, 0)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector3f(pixels.x + 1, pixels.y + pixels.height, 0)), nullptr);
}

// The corner radius never passes half the shorter side; a pass the material lacks is reported with its
// pass count and nothing is drawn; a null texture is reported.
TEST_F(GUILayerElements, DrawTextureChecksItsMaterialAndTexture)
{
    ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    runtime->AddSubShader(shaderlabtest::MakeSubShader({shaderlabtest::MakePass(), shaderlabtest::MakePass()}));
    Shader* shader = Shader::CreateFromCode("Test/GUI");
    shader->SetShaderLabShader(runtime);
    runtime->PostLoad(shader);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName("GUI Two Pass");
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    texture->SetWidth(64);
    texture->SetHeight(64);
    LogCapture log;
    const int32_t radius = FastPropertyName::IDFromString("_CornerRadius");

    DrawGUITexture(Rectf(0, 0, 20, 10), texture, Rectf(0, 0, 1, 1), 8, 0, 0, 0, ColorRGBA8(255, 255, 255, 255), 1, 0,
                   100, material, -1);
    EXPECT_EQ(material->GetFloat(radius), 5.0f);
    DrawGUITexture(Rectf(0, 0, 20, 10), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA8(255, 255, 255, 255), 1, 0,
                   0, material, 2);
    EXPECT_TRUE(log.Contains("Invalid pass number (2) for Graphics.DrawTexture. Material=GUI Two Pass, npasses=2",
                             kLogModeError));
    DrawGUITexture(Rectf(0, 0, 20, 10), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA8(255, 255, 255, 255), 1, 0,
                   0, material, 0);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null", kLogModeError));

    Object::DestroyAndFree(texture);
    Object::DestroyAndFree(material);
    shader->SetShaderLabShader(nullptr);
    PLIMO_DELETE(runtime, kMemShader);
    Object::DestroyAndFree(shader);
}

// A camera draws the elements after its scene while its game object has an enabled GUI layer.
TEST_F(GUILayerElements, ACameraWithAnEnabledLayerDrawsTheElements)
{
    Camera* camera = AddCamera("GUI");
    GUILayer* layer = static_cast<GUILayer*>(AddComponent(camera->GetGameObject(), GUILayer::GetClassTypeRecord()));
    MeshFilter* element = AddElement(Rectf(0, 0, 10, 10), 0);
    RenderOnscreenCameras(GetCameraRenderList(), 0, nullptr);
    EXPECT_EQ(s_DrawnElements, std::vector<int32_t>{element->GetInstanceID()});
    layer->SetEnabled(false);
    s_DrawnElements.clear();
    RenderOnscreenCameras(GetCameraRenderList(), 0, nullptr);
    EXPECT_TRUE(s_DrawnElements.empty());
}
