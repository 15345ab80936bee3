#pragma once

#include <cstddef>
#include <string>

// Stands in for the system font queries of iOS over fontconfig: a face looked up by family name and
// bold and italic traits, and the families to fall back on for characters a font lacks.

enum
{
    // The longest path a lookup answers, with its terminator.
    kSystemFontPathCapacity = 256
};

struct SystemFontInfo
{
    std::string fontName;
    std::string familyName;
    std::string styleName;
    std::string path;
    bool bold = false;
    bool italic = false;
};

// The family's face with the traits, or its nearest face (whose own traits are reported): the family
// must match, the traits need not. Every string empty when the system has no family of that name; the
// path empty when it is longer than kSystemFontPathCapacity allows.
SystemFontInfo FindSystemFont(const char* familyName, bool bold, bool italic);

// Families for "sans-serif" in the order fontconfig sorts them for the process locale, null-terminated;
// built once.
const char* const* GetSystemFallbackFontNames();

// A fixed table in place of the system's fonts, so results do not depend on the machine; both lists
// must outlive their use, the fallback list null-terminated. Null entries restore the system.
struct SystemFontTableEntry
{
    const char* fontName;
    const char* familyName;
    const char* styleName;
    const char* path;
    bool bold;
    bool italic;
};
void SetSystemFontTable(const SystemFontTableEntry* entries, size_t count, const char* const* fallbackNames);
