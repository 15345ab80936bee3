#include "Classes/Tests/Scripts/PaintedTexture.h"
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIDrawTexture.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
// Paints a 16 x 16 texture of four 8 x 8 quarters, red, blue and green, the last one transparent, and
// in every repaint draws it with GUI.DrawTexture twice: alpha-blended at the left (the scene shows
// through the transparent quarter) and not blended at the right (the quarter is written as it is).
// Ends the run through Application.Quit in the Update of frame 5.
class GUITextureDrawer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(GUITextureDrawer, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { updates = 0; }

private:
    static PlimoEngine::Color TexelColor(int x, int y)
    {
        if (x < 8 && y < 8)
            return PlimoEngine::Color{1, 0, 0, 1};
        if (y < 8)
            return PlimoEngine::Color{0, 0, 1, 1};
        if (x < 8)
            return PlimoEngine::Color{0, 1, 0, 1};
        return PlimoEngine::Color{0, 0, 0, 0};
    }
    void Start() { texture = PaintedTexture(&TexelColor); }
    void OnGUI()
    {
        PlimoEngine::GUI::DrawTexture(PlimoEngine::Rect::New(8, 8, 48, 48), texture);
        PlimoEngine::GUI::DrawTexture(PlimoEngine::Rect::New(64, 8, 48, 48), texture,
                                      PlimoEngine::ScaleMode::StretchToFill, false);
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

PLIMO_DESCRIBE(PlimoPlayerTests::GUITextureDrawer, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "GUITextureDrawer")
{
    d.Field("updates", &PlimoPlayerTests::GUITextureDrawer::updates);
    d.Field("texture", &PlimoPlayerTests::GUITextureDrawer::texture);
}
