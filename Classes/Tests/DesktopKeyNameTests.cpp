#include "Platform/Desktop/DesktopInput.h"
#include "Runtime/PlayerLoop/Input/KeyNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The input manager's code of a key name from its fixed table; 0 when the table has no such name.
int32_t KeyCodeInTable(const char* name)
{
    for (int32_t code = 1; code < kKeyCodeCount; ++code)
        if (std::strcmp(GetKeyName(code), name) == 0)
            return code;
    return 0;
}
} // namespace

// Every key the desktop names is one the input manager knows, with the code its table gives that name;
// keys it has no name for stay unnamed.
TEST(DesktopKeyNames, KeysAreNamedAsTheInputManagerNamesThem)
{
    const struct
    {
        SDL_Keycode key;
        const char* name;
        int32_t code;
    } cases[] = {
        {SDLK_a, "a", 97},
        {SDLK_z, "z", 122},
        {SDLK_0, "0", 48},
        {SDLK_9, "9", 57},
        {SDLK_SPACE, "space", 32},
        {SDLK_RETURN, "return", 13},
        {SDLK_ESCAPE, "escape", 27},
        {SDLK_BACKSPACE, "backspace", 8},
        {SDLK_TAB, "tab", 9},
        {SDLK_DELETE, "delete", 127},
        {SDLK_COMMA, ",", 44},
        {SDLK_LEFTBRACKET, "[", 91},
        {SDLK_KP_0, "[0]", 256},
        {SDLK_KP_9, "[9]", 265},
        {SDLK_KP_ENTER, "enter", 271},
        {SDLK_UP, "up", 273},
        {SDLK_LEFT, "left", 276},
        {SDLK_PAGEDOWN, "page down", 281},
        {SDLK_F1, "f1", 282},
        {SDLK_F12, "f12", 293},
        {SDLK_LSHIFT, "left shift", 304},
        {SDLK_RCTRL, "right ctrl", 305},
        {SDLK_LALT, "left alt", 308},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.name, DesktopKeyName(c.key)) << c.key;
        EXPECT_EQ(c.code, KeyCodeInTable(DesktopKeyName(c.key))) << c.name;
    }
    for (const SDL_Keycode unnamed : {SDLK_PERCENT, SDLK_VOLUMEUP, SDLK_UNKNOWN})
        EXPECT_STREQ("", DesktopKeyName(unnamed)) << unnamed;
}
