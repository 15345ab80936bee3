// TextEntryScript: opens the on-screen keyboard, as a script's keyboard request does, in the Updates of
// frames openAt and reopenAt (a single-line input starting with initialText each time), logs every frame
// whether it is active, done or canceled and the text it holds, and ends the run through Application.Quit
// in the Update of frame quitAt.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Classes/UI/Keyboard.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class TextEntryScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TextEntryScript, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        openAt = 10;
        reopenAt = 0;
        quitAt = 0;
        updates = 0;
    }
    brenic::Ref<System::String> initialText;
    int32_t openAt;
    int32_t reopenAt;
    int32_t quitAt;

private:
    void Update();
    int32_t updates;
};
} // namespace PlimoPlayerTests

namespace PlimoPlayerTests
{
void TextEntryScript::Update()
{
    const int32_t frame = ++updates;
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    if (frame == openAt || frame == reopenAt)
    {
        const core::string initial = initialText ? brenic::Strings::ToUtf8(initialText) : core::string();
        const KeyboardShowParam param = {initial.c_str(), "", 0, 0, 0, false, false};
        keyboard->setKeyboardParams(param);
        keyboard->show();
    }
    const core::string text = keyboard->getText();
    char line[320];
    std::snprintf(line, sizeof(line), "TextEntryScript: frame %d active %d done %d canceled %d text \"%s\"",
                  frame, keyboard->active() ? 1 : 0, keyboard->done() ? 1 : 0, keyboard->canceled() ? 1 : 0,
                  text.c_str());
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    if (frame == quitAt)
        PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::TextEntryScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "TextEntryScript")
{
    d.Field("initialText", &PlimoPlayerTests::TextEntryScript::initialText, brenic::kFieldPublic);
    d.Field("openAt", &PlimoPlayerTests::TextEntryScript::openAt, brenic::kFieldPublic);
    d.Field("reopenAt", &PlimoPlayerTests::TextEntryScript::reopenAt, brenic::kFieldPublic);
    d.Field("quitAt", &PlimoPlayerTests::TextEntryScript::quitAt, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::TextEntryScript::updates);
}
