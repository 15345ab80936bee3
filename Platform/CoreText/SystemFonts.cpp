/*
 * Answers font lookups and the fallback family list from one of two places: a table installed by
 * SetSystemFontTable, or fontconfig. FindSystemFont and GetSystemFallbackFontNames each test their
 * own table pointer first, so one can be replaced while the other still asks the system. Results
 * from fontconfig are copied into strings before the pattern they came from is released. The table
 * pointers are plain globals without a lock, so install a table before other threads query fonts.
 */
#include "Platform/CoreText/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace
{
const SystemFontTableEntry* s_Table = nullptr;
size_t s_TableCount = 0;
const char* const* s_TableFallbacks = nullptr;

// fontconfig keeps its configuration until it is finished; the process finishes it at exit.
void EnsureFontconfig()
{
    // A function-local static runs its initializer once, even when several threads arrive
    // together, so fontconfig is started and its exit handler registered a single time.
    static const bool s_Started = []
    {
        const bool started = FcInit() == FcTrue;
        std::atexit(&FcFini);
        return started;
    }();
    (void)s_Started;
}

std::string PatternString(FcPattern* pattern, const char* object, int index = 0)
{
    // The pattern owns the string it hands out; the copy returned here outlives it. A missing
    // property gives an empty string.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(value));
}

// A face may carry its family under several names (one per language).
bool HasFamily(FcPattern* pattern, const char* family)
{
    FcChar8* value = nullptr;
    // The index walks the family names until fontconfig reports no value at that position. Case is
    // ignored.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (value != nullptr && strcasecmp(reinterpret_cast<const char*>(value), family) == 0)
            return true;
    return false;
}

SystemFontInfo LookupInTable(const char* family, bool bold, bool italic)
{
    const SystemFontTableEntry* best = nullptr;
    // Below the lowest real score, so a face that matches neither trait (score 0) is still chosen
    // over no face.
    int bestScore = -1;
    for (size_t i = 0; i < s_TableCount; ++i)
    {
        const SystemFontTableEntry& entry = s_Table[i];
        if (strcasecmp(entry.familyName, family) != 0)
            continue;
        // Weight first, as fontconfig weighs it above the slant.
        const int score = (entry.bold == bold ? 2 : 0) + (entry.italic == italic ? 1 : 0);
        // Strictly greater, so the earlier entry wins a tie. Asked for bold upright, a bold italic
        // face scores 2 and beats a regular upright one with 1.
        if (score > bestScore)
        {
            best = &entry;
            bestScore = score;
        }
    }
    SystemFontInfo info;
    if (best == nullptr)
        return info;
    info.fontName = best->fontName;
    info.familyName = best->familyName;
    info.styleName = best->styleName;
    info.path = best->path;
    info.bold = best->bold;
    info.italic = best->italic;
    return info;
}

// The user's language as fontconfig names languages ("ko_KR.UTF-8" becomes "ko-kr"); empty for the C
// locale.
std::string PreferredLanguage()
{
    const char* locale = nullptr;
    // The first variable that is set and not empty wins, in the order POSIX gives them precedence.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        locale = std::getenv(variable);
        if (locale != nullptr && locale[0] != '\0')
            break;
    }
    std::string language;
    if (locale == nullptr)
        return language;
    // The encoding and modifier are cut off, so "de_DE@euro" gives "de-de".
    for (const char* c = locale; *c != '\0' && *c != '.' && *c != '@'; ++c)
        language += *c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(*c)));
    // The loop has already lowered the case and cut the encoding, so "C.UTF-8" arrives here as "c"
    // and counts as no language.
    return language == "c" || language == "posix" ? std::string() : language;
}

// The names vector owns the text and list points into it. The pointers are taken only after names
// is complete, because growing the vector moves its strings and could leave earlier pointers
// dangling. Copying the struct would leave the copy's list pointing into the source.
struct FallbackNames
{
    std::vector<std::string> names;
    std::vector<const char*> list;

    FallbackNames()
    {
        EnsureFontconfig();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        const std::string language = PreferredLanguage();
        if (!language.empty())
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The trim argument drops faces that add no characters beyond those sorted before them,
        // which keeps the list short.
        if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result))
        {
            for (int i = 0; i < fonts->nfont; ++i)
            {
                const std::string family = PatternString(fonts->fonts[i], FC_FAMILY);
                // An unnamed face counts as known and is skipped. Several faces of one family add
                // its name once, at the place of the best sorted one.
                bool known = family.empty();
                for (const std::string& name : names)
                    known = known || name == family;
                if (!known)
                    names.push_back(family);
            }
            FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(pattern);
        for (const std::string& name : names)
            list.push_back(name.c_str());
        list.push_back(nullptr);
    }
};
} // namespace

SystemFontInfo FindSystemFont(const char* familyName, bool bold, bool italic)
{
    if (familyName == nullptr || familyName[0] == '\0')
        return SystemFontInfo();
    if (s_Table != nullptr)
        return LookupInTable(familyName, bold, italic);
    EnsureFontconfig();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The best face as it is installed: a rendering match would report the slant or weight that
    // fontconfig synthesises for a family without such a face.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    FcPattern* match = nullptr;
    if (sorted != nullptr && sorted->nfont > 0)
    {
        match = sorted->fonts[0];
        // Destroying the set drops its reference to the face; this extra one keeps the face valid
        // until the FcPatternDestroy at the end.
        FcPatternReference(match);
    }
    if (sorted != nullptr)
        FcFontSetDestroy(sorted);
    SystemFontInfo info;
    // fontconfig always answers with some face; another family is no match.
    if (match != nullptr && HasFamily(match, familyName))
    {
        info.fontName = PatternString(match, FC_POSTSCRIPT_NAME);
        if (info.fontName.empty())
            info.fontName = PatternString(match, FC_FULLNAME);
        info.familyName = PatternString(match, FC_FAMILY);
        info.styleName = PatternString(match, FC_STYLE);
        // The limit below includes the terminator: a path of 255 characters is kept, one of 256 is
        // cleared.
        info.path = PatternString(match, FC_FILE);
        // Callers copy the path into a buffer of that size; one that does not fit is no path.
        if (info.path.size() >= kSystemFontPathCapacity)
            info.path.clear();
        // These values stand when the face does not state a weight or slant, so it then reports as
        // regular and upright.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Heavier weights than bold count as bold and a semibold does not; on the next line
        // oblique counts as italic.
        info.bold = weight >= FC_WEIGHT_BOLD;
        info.italic = slant != FC_SLANT_ROMAN;
    }
    if (match != nullptr)
        FcPatternDestroy(match);
    return info;
}

const char* const* GetSystemFallbackFontNames()
{
    if (s_TableFallbacks != nullptr)
        return s_TableFallbacks;
    // Built on the first call that gets here, so later changes to the locale variables do not
    // alter the list. The pointers stay valid while the process runs normally.
    static const FallbackNames s_Names;
    return s_Names.list.data();
}

void SetSystemFontTable(const SystemFontTableEntry* entries, size_t count, const char* const* fallbackNames)
{
    s_Table = entries;
    // A null table always has count 0, whatever the caller passed. A non-null table with count 0
    // still replaces the system and finds no font.
    s_TableCount = entries != nullptr ? count : 0;
    s_TableFallbacks = fallbackNames;
}
