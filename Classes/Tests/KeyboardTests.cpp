#include "Classes/UI/Keyboard.h"
#include "Platform/Display/PlatformDisplay.h"
#include "Platform/Touch/TouchTable.h"
#include "Platform/UIKit/TextInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The keyboard's delegate without a main view: rectangles stay in window points.
class KeyboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        uikit::SystemKeyboard::ResetForTests();
        KeyboardDelegate::Initialize();
        keyboard = KeyboardDelegate::Instance();
    }

    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        uikit::SystemKeyboard::ResetForTests();
        hideInput = 0;
        hideInputChanged = 0;
        SetPlatformScreenDPI(0.0f);
    }

    void Open(const char* text, int64_t type = 0, bool multiline = false)
    {
        KeyboardShowParam param = {text, "hint", type, 0, 0, multiline, false};
        keyboard->setKeyboardParams(param);
        keyboard->show();
    }

    KeyboardDelegate* keyboard = nullptr;
};

bool Emoji(const char16_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return ContainsEmoji(reinterpret_cast<const uint16_t*>(text), length);
}
} // namespace

// Done keeps the typed text; Cancel gives back the initial text; the edit bar follows the keyboard.
TEST_F(KeyboardTest, DoneCancelAndTheEditBar)
{
    Open("abc");
    ASSERT_TRUE(uikit::SystemKeyboard::IsVisible());
    EXPECT_EQ(&keyboard->textField(), uikit::SystemKeyboard::Input());
    EXPECT_TRUE(keyboard->active());
    EXPECT_FALSE(keyboard->done());
    EXPECT_EQ("hint", std::string(keyboard->textField().placeholder.c_str()));
    EXPECT_EQ(3, keyboard->querySelection().location) << "the caret at the end";
    // The keyboard at (0, 412) 1136 x 228: the bar sits on it.
    ASSERT_EQ(keyboard->editView(), static_cast<uikit::View*>(&keyboard->fieldToolbar()));
    EXPECT_FALSE(keyboard->editView()->hidden);
    EXPECT_EQ(372.0, keyboard->editView()->frame().y);
    EXPECT_EQ(1136.0 - 154.0, keyboard->textField().frame().width);
    const uikit::Rect area = keyboard->queryArea();
    EXPECT_EQ(372.0, area.y);
    EXPECT_EQ(268.0, area.height) << "the bar and the keyboard";

    uikit::SystemKeyboard::Type("def");
    EXPECT_EQ("abcdef", std::string(keyboard->getText().c_str()));
    keyboard->fieldToolbar().Tap(2);
    EXPECT_TRUE(keyboard->canceled());
    EXPECT_TRUE(keyboard->done());
    EXPECT_EQ("abc", std::string(keyboard->getText().c_str()));
    EXPECT_FALSE(uikit::SystemKeyboard::IsVisible());

    Open("x");
    uikit::SystemKeyboard::Type("yz");
    uikit::SystemKeyboard::PressReturn();
    EXPECT_TRUE(keyboard->done());
    EXPECT_FALSE(keyboard->canceled());
    EXPECT_EQ("xyz", std::string(keyboard->getText().c_str()));
}

// Keyboard types 3, 7 and 10 get no capitalisation; a new request closes the open one first.
TEST_F(KeyboardTest, RequestsSetTheTraits)
{
    for (int64_t type : {0, 1, 3, 7, 10})
    {
        Open("", type);
        EXPECT_EQ(type == 3 || type == 7 || type == 10 ? 0 : 2, keyboard->textField().autocapitalizationType)
            << type;
        EXPECT_EQ(type, keyboard->textField().keyboardType);
    }
    Open("one");
    Open("two", 0, true);
    EXPECT_EQ(&keyboard->textView(), uikit::SystemKeyboard::Input()) << "the field let go for the view";
    EXPECT_EQ(nullptr, keyboard->fieldToolbar().superview());
    EXPECT_FALSE(keyboard->done());
    EXPECT_EQ(&keyboard->viewToolbar(), keyboard->textView().inputAccessoryView);
    EXPECT_TRUE(IsTouchViewInMode(&keyboard->viewToolbar(), kTouchViewIgnored));
    EXPECT_TRUE(IsTouchViewInMode(&keyboard->fieldToolbar(), kTouchViewIgnored));
}

// The multi-line bar is 75 points high above 300 DPI, else 100; a frame below the view hides it; during a
// rotation the system's hide notices are ignored.
TEST_F(KeyboardTest, TheMultilineBarAndTheKeyboardsMoves)
{
    for (float dpi : {326.0f, 264.0f})
    {
        SetPlatformScreenDPI(dpi);
        Open("", 0, true);
        EXPECT_EQ(dpi > 300 ? 75.0 : 100.0, keyboard->editView()->frame().height) << dpi;
        EXPECT_EQ(412.0 - keyboard->editView()->frame().height, keyboard->editView()->frame().y);
    }
    KeyboardDelegate::StartReorientation();
    uikit::SystemKeyboard::HideBySystem();
    EXPECT_FALSE(keyboard->editView()->hidden) << "kept through the rotation";
    EXPECT_EQ(412.0, keyboard->queryArea().y + keyboard->editView()->frame().height);
    KeyboardDelegate::FinishReorientation();
    uikit::SystemKeyboard::HideBySystem();
    EXPECT_TRUE(keyboard->editView()->hidden);
    EXPECT_EQ(0.0, keyboard->queryArea().height);
    EXPECT_FALSE(keyboard->done()) << "the system's hide is no Done";

    // A frame that moved below the view's bottom edge: the keyboard left, the bar hides.
    Open("");
    EXPECT_FALSE(keyboard->editView()->hidden);
    uikit::SystemKeyboard::MoveTo({0, 700, 1136, 228});
    EXPECT_TRUE(keyboard->editView()->hidden);
    EXPECT_EQ(0.0, keyboard->queryArea().height);
}

// Emoji are refused as whole edits: keycaps, supplementary pictographs and the listed symbols.
TEST_F(KeyboardTest, EditsWithEmojiAreRefused)
{
    struct Case
    {
        const char16_t* text;
        bool emoji;
    };
    const Case cases[] = {
        {u"plain text", false}, {u"1\u20E3", true},     {u"call 5\u20E3 now", true}, {u"\U0001F600", true},
        {u"\U0001D11E", true},  {u"\U0001FA00", false}, {u"\u2600", true},           {u"\u2605", false},
        {u"\u00A9 2026", true}, {u"e\u0301", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.emoji, Emoji(c.text)) << std::u16string(c.text).size();

    Open("ok");
    uikit::SystemKeyboard::Type("\xF0\x9F\x98\x80");
    uikit::SystemKeyboard::Type("3\xE2\x83\xA3");
    EXPECT_EQ("ok", std::string(keyboard->getText().c_str()));
    uikit::SystemKeyboard::Type("!");
    EXPECT_EQ("ok!", std::string(keyboard->getText().c_str()));
}

// The input hides for the listed keyboard types only, and the return key follows.
TEST_F(KeyboardTest, HiddenInput)
{
    hideInput = 1;
    Open("", 4);
    EXPECT_FALSE(keyboard->inputHidden()) << "number pad";
    Open("", 7);
    EXPECT_TRUE(keyboard->inputHidden());
    EXPECT_EQ(9, keyboard->textField().returnKeyType);
    EXPECT_TRUE(keyboard->editView()->hidden);
    hideInput = 0;
    hideInputChanged = 1;
    keyboard->updateInputHidden();
    EXPECT_FALSE(keyboard->inputHidden());
    EXPECT_EQ(0, keyboard->textField().returnKeyType);
    EXPECT_EQ(0, hideInputChanged);
}

// A second Initialize is a programming error; the entry points do nothing without the delegate.
TEST_F(KeyboardTest, InitializeTwiceAndTheEntryPoints)
{
    EXPECT_DEATH(KeyboardDelegate::Initialize(), "called after creating keyboard");
    Open("kept");
    HideOnScreenKeyboard();
    EXPECT_TRUE(keyboard->done());
    KeyboardDelegate::Destroy();
    HideOnScreenKeyboard();
    ShowKeyboardIfExists();
    EXPECT_FALSE(KeyboardDelegate::Exists());
    KeyboardDelegate::Initialize();
    keyboard = KeyboardDelegate::Instance();
}
