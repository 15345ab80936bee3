/*
 * Translates between key codes and key names in both directions. A fixed table, built on first
 * use, answers code to name by index, and a map filled from that same table answers name to code.
 * The map exists only between InitializeInputManagerClass and CleanupInputManagerClass; outside
 * that span a name lookup gives 0, while the table still answers. A new name therefore goes into
 * the table alone, and the map picks it up when it is next built.
 */
#include "Runtime/PlayerLoop/Input/KeyNames.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace
{
// The longest name is "joystick 11 button 19".
const size_t kMaxKeyNameLength = 24;

// Every number in a key name has at most two digits; saying so lets the compiler check the buffer.
unsigned Small(int n)
{
    // The callers pass 0 to 95, so the remainder changes nothing; a 100 would print as 0.
    return static_cast<unsigned>(n) % 100u;
}

struct KeyNameTable
{
    char names[kKeyCodeCount][kMaxKeyNameLength];

    // Cuts a name to 23 characters plus the terminator. The code is not checked here, so it must
    // lie in 0..569.
    void Set(int code, const char* name) { std::snprintf(names[code], kMaxKeyNameLength, "%s", name); }

    KeyNameTable()
    {
        // The single-character names below write only byte 0 and rely on this fill for their
        // terminator. It also leaves codes without a name, such as 37 or 65, as empty strings.
        std::memset(names, 0, sizeof(names));
        Set(8, "backspace");
        Set(9, "tab");
        Set(12, "clear");
        Set(13, "return");
        Set(19, "pause");
        Set(27, "escape");
        Set(32, "space");
        Set(127, "delete");
        for (int c = 33; c <= 64; ++c)
            if (c != 37)
                names[c][0] = static_cast<char>(c);
        // Codes 65 to 90 are left empty, so letters are named in lower case only: 97 is "a".
        for (int c = 91; c <= 122; ++c)
            names[c][0] = static_cast<char>(c);
        for (int n = 0; n < 96; ++n)
            std::snprintf(names[160 + n], kMaxKeyNameLength, "world %u", Small(n));
        for (int n = 0; n < 10; ++n)
            std::snprintf(names[256 + n], kMaxKeyNameLength, "[%u]", Small(n));
        const char* const keypad[] = {"[.]",    "[/]", "[*]",     "[-]",      "[+]",  "enter",
                                      "equals", "up",  "down",    "right",    "left", "insert",
                                      "home",   "end", "page up", "page down"};
        // The array order is the code order: entry 15, "page down", lands on 281, and "f1" follows
        // at 282. Inserting an entry would shift the names after it.
        for (int i = 0; i < 16; ++i)
            Set(266 + i, keypad[i]);
        for (int n = 1; n <= 15; ++n)
            std::snprintf(names[281 + n], kMaxKeyNameLength, "f%u", Small(n));
        const char* const modifiers[] = {
            "numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
            "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
            "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
            "break",       "menu",      "power",       "euro",        "undo"};
        for (int i = 0; i < 23; ++i)
            Set(300 + i, modifiers[i]);
        for (int b = 0; b < kMouseButtonCount; ++b)
            std::snprintf(names[kFirstMouseButtonCode + b], kMaxKeyNameLength, "mouse %u", Small(b));
        for (int b = 0; b < kJoystickButtonCount; ++b)
            std::snprintf(names[kFirstAnyJoystickButtonCode + b], kMaxKeyNameLength, "joystick button %u",
                          Small(b));
        // Joystick 11, button 19 gives 350 + 20 * 10 + 19 = 569, the last row of the table.
        for (int j = 1; j <= 11; ++j)
            for (int b = 0; b < kJoystickButtonCount; ++b)
                std::snprintf(names[kFirstJoystickButtonCode + kJoystickButtonCount * (j - 1) + b],
                              kMaxKeyNameLength, "joystick %u button %u", Small(j), Small(b));
    }
};

const KeyNameTable& GetKeyNameTable()
{
    static const KeyNameTable table;
    return table;
}

typedef std::map<core::string, int32_t, std::less<core::string>,
                 stl_allocator<std::pair<const core::string, int32_t>, kMemInput, 16>>
    KeyNameMap;

KeyNameMap* s_KeyNameMap = nullptr;
bool s_KeyNameMapBuilt = false;
} // namespace

const char* GetKeyName(int32_t code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return "";
    return GetKeyNameTable().names[code];
}

core::string KeyCodeToName(int32_t code)
{
    return core::string(GetKeyName(code));
}

int32_t KeyNameToCode(const core::string& name)
{
    // The size test matters because the map does hold an empty key, shared by the codes without a
    // name.
    if (s_KeyNameMap == nullptr || name.size() == 0)
        return 0;
    const KeyNameMap::const_iterator it = s_KeyNameMap->find(name);
    return it != s_KeyNameMap->end() ? it->second : 0;
}

int32_t KeyNameToCode(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    return KeyNameToCode(core::string(name, kMemTempAlloc));
}

void BuildKeyNameMap()
{
    // Returning before the flag is set when there is no map lets a later call still fill it.
    if (s_KeyNameMapBuilt || s_KeyNameMap == nullptr)
        return;
    s_KeyNameMapBuilt = true;
    s_KeyNameMap->clear();
    const KeyNameTable& table = GetKeyNameTable();
    // Assignment lets a later code replace an earlier one of the same name. The unnamed codes thus
    // collapse into one empty key, which ends up at 299.
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        (*s_KeyNameMap)[core::string(table.names[code], kMemInput)] = code;
}

bool IsKeyNameMapBuilt()
{
    return s_KeyNameMapBuilt;
}

void InitializeInputManagerClass()
{
    // A repeated call keeps the existing map, and the build below then does nothing.
    if (s_KeyNameMap == nullptr)
        s_KeyNameMap = PLIMO_NEW(KeyNameMap, kMemInput)();
    BuildKeyNameMap();
}

void CleanupInputManagerClass()
{
    PLIMO_DELETE(s_KeyNameMap, kMemInput);
    s_KeyNameMap = nullptr;
    // A later start of the engine in this process builds the map again rather than keeping it empty.
    s_KeyNameMapBuilt = false;
}
