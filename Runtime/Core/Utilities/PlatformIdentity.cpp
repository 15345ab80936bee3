#include "Runtime/Core/Utilities/PlatformIdentity.h"

namespace
{
const char* const kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
    "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
    "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
};
static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 40);
} // namespace

int GetRuntimePlatform()
{
    return kRuntimePlatformIPhonePlayer;
}

bool IsPlatformInRange3To5(int platform)
{
    return platform >= 3 && platform <= 5;
}

core::string GetPlatformName()
{
    return core::string("iPhonePlayer");
}

core::string GetLanguageCode(int systemLanguage)
{
    if (systemLanguage < 0 || systemLanguage >= 40)
        return core::string();
    return core::string(kLanguageCodes[systemLanguage]);
}

bool SupportsAccelerometer()
{
    return true;
}

bool SupportsGyroscope()
{
    return true;
}
