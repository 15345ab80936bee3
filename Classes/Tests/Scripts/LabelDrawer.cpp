#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
// Draws a label with the default skin in every OnGUI and ends the run through Application.Quit in the
// Update of frame 4.
class LabelDrawer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LabelDrawer, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { updates = 0; }

private:
    void OnGUI()
    {
        PlimoEngine::GUI::get_skin()->get_label()->Draw(PlimoEngine::Rect::New(10, 10, 200, 30),
                                                        brenic::NewString("Hello"), false, false, false, false);
    }
    void Update()
    {
        if (++updates == 4)
            PlimoEngine::Application::Quit();
    }
    int32_t updates;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::LabelDrawer, kPlimoPlayerTestsImage, "PlimoPlayerTests", "LabelDrawer")
{
    d.Field("updates", &PlimoPlayerTests::LabelDrawer::updates);
}
