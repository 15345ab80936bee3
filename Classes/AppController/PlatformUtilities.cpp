/*
 * Supplies the font fallback list, ordered for the user's language, and a way to end the process
 * at once. The list is a fixed table whose first four entries are overwritten when the language
 * starts with "ko" or "zh". GetFallbackFontNames reads the language from the environment once and
 * hands out the same static array from then on, so later changes to the locale variables have no
 * effect.
 */
#include "Classes/AppController/PlatformUtilities.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
const char* const kFallbackFonts[16] = {
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "Heiti SC",
    "Apple SD Gothic Neo",
    ".Sukhumvit Set UI",
    "AppleGothic",
    "Noto Sans Yi",
    "Helvetica",
    "Helvetica Neue",
    "Arial Hebrew",
    "Kohinoor Devanagari",
    "Kohinoor Bangla",
    "Kohinoor Telugu",
    "Lao Sangam MN",
    "Geeza Pro",
    ".LastResort",
};
// Both language tables hold the same four names as the head of kFallbackFonts, only reordered.
// Keep it so: a different name here would drop one family from the list or list another twice.
const char* const kKoreanFirst[4] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC",
                                     "Heiti SC"};
const char* const kChineseFirst[4] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN",
                                      "Apple SD Gothic Neo"};

// The desktop's language: the first of the locale variables that is set.
const char* SystemLanguage()
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the search goes on to the next.
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return "en";
}
} // namespace

void BuildFallbackFontNames(const char* language, const char* (&names)[17])
{
    for (int i = 0; i < 16; ++i)
        names[i] = kFallbackFonts[i];
    names[16] = nullptr;
    const char* const* first = nullptr;
    // Just the first two characters count, so "ko_KR.UTF-8" selects the Korean order, while "en"
    // or a null language leaves the default one.
    if (language != nullptr && std::strncmp(language, "ko", 2) == 0)
        first = kKoreanFirst;
    else if (language != nullptr && std::strncmp(language, "zh", 2) == 0)
        first = kChineseFirst;
    for (int i = 0; first != nullptr && i < 4; ++i)
        names[i] = first[i];
}

const char* const* GetFallbackFontNames()
{
    static const char* s_Names[17];
    static bool s_Made = false;
    if (!s_Made)
    {
        BuildFallbackFontNames(SystemLanguage(), s_Names);
        s_Made = true;
    }
    return s_Names;
}

void TriggerCrash()
{
    // Stops on a trap instruction, so neither destructors nor exit handlers run.
    __builtin_trap();
}
