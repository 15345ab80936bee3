#include "Classes/Tests/Scripts/PaintedTexture.h"
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIDrawTexture.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
// Paints a 16 x 16 texture whose 4-pixel frame (red corners, blue edges) rings a green middle, and in
// every repaint draws it twice through the record GUI.DrawTexture hands the engine, with no material of
// its own: stretched at the left, and nine-sliced with 4-pixel borders at the right. Ends the run through
// Application.Quit in the Update of frame 5.
class NineSliceDrawer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NineSliceDrawer, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { updates = 0; }

private:
    static PlimoEngine::Color TexelColor(int x, int y)
    {
        const bool edgeX = x < 4 || x >= 12;
        const bool edgeY = y < 4 || y >= 12;
        if (edgeX && edgeY)
            return PlimoEngine::Color{1, 0, 0, 1};
        if (edgeX || edgeY)
            return PlimoEngine::Color{0, 0, 1, 1};
        return PlimoEngine::Color{0, 1, 0, 1};
    }
    void Start() { texture = PaintedTexture(&TexelColor); }
    void Draw(PlimoEngine::Rect rect, int32_t border)
    {
        PlimoEngine::Internal_DrawTextureArguments arguments{};
        arguments.screenRect = rect;
        arguments.sourceRect = PlimoEngine::Rect::New(0, 0, 1, 1);
        arguments.leftBorder = arguments.rightBorder = arguments.topBorder = arguments.bottomBorder = border;
        // The GUI shader doubles the vertex colour.
        arguments.color = PlimoEngine::Color32::New(128, 128, 128, 128);
        arguments.pass = -1;
        arguments.texture = texture;
        PlimoEngine::Graphics::Internal_DrawTexture(arguments);
    }
    void OnGUI()
    {
        if (PlimoEngine::Event::get_current()->get_type() != PlimoEngine::kEventRepaint)
            return;
        Draw(PlimoEngine::Rect::New(8, 8, 48, 48), 0);
        Draw(PlimoEngine::Rect::New(64, 8, 96, 48), 4);
    }
    void Update()
    {
        if (++updates == 5)
            PlimoEngine::Application::Quit();
    }
    int32_t updates;
    brenic::Ref<PlimoEngine::Texture2D> texture;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NineSliceDrawer, kPlimoPlayerTestsImage, "PlimoPlayerTests", "NineSliceDrawer")
{
    d.Field("updates", &PlimoPlayerTests::NineSliceDrawer::updates);
    d.Field("texture", &PlimoPlayerTests::NineSliceDrawer::texture);
}
