/*
 * Keeps one FreeType library for the process and the tables that lead from a family name and style
 * to a font file. The library is counted: Startup, each open face and each file scan hold a
 * reference, and the last release closes it. FindSystemFace asks the system for a key it does not
 * know, scans the file it is given once, and stores the answer, including a failure. Shutdown
 * drops the tables and the class's own reference.
 */
#include "Runtime/Sprites/Text/FontEngine.h"

#include "Platform/CoreText/SystemFonts.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <cstring>
#include <map>
#include <set>

namespace TextRendering
{
// Orders by the bytes of the name, so case matters, then by style: "Arial" 0, "Arial" 1, "Arial
// Bold" 0.
bool operator<(const FontFaceKey& a, const FontFaceKey& b)
{
    const int order = std::strcmp(a.name.c_str(), b.name.c_str());
    return order != 0 ? order < 0 : a.style < b.style;
}

namespace
{
// FreeType allocates through the engine's font label.
void* FontAlloc(FT_Memory, long size)
{
    return AllocateWithLabel(static_cast<size_t>(size), 16, kMemFont, kAllocateOptionsNone);
}
void FontFree(FT_Memory, void* block)
{
    FreeWithLabel(block, kMemFont);
}
void* FontRealloc(FT_Memory, long, long newSize, void* block)
{
    return ReallocateWithLabel(block, static_cast<size_t>(newSize), 16, kMemFont, kAllocateOptionsNone);
}

// The library keeps a pointer to this record for as long as it lives, so the record must be
// static. The callbacks ignore the user pointer, which is therefore null.
FT_MemoryRec_ s_Memory = {nullptr, &FontAlloc, &FontFree, &FontRealloc};
FT_Library s_Library = nullptr;
// Faces alive, and the font class while it is initialised: the library goes with the last.
int s_References = 0;
// True while Startup's own reference is held, so that a second Startup takes no further one and
// Shutdown releases only what was taken.
bool s_StartedByClass = false;
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapReady = false;

typedef std::map<FontFaceKey, FontEngine::SystemFace, std::less<FontFaceKey>,
                 StlLabelAllocator<std::pair<const FontFaceKey, FontEngine::SystemFace>, kMemFont>>
    SystemFaceIndex;
typedef std::set<core::string, std::less<core::string>, StlLabelAllocator<core::string, kMemFont>> PathSet;

struct SystemFontTables
{
    dynamic_array<core::string> fallbackNames{kMemFont};
    SystemFaceIndex faces;
    PathSet enumerated;
};
SystemFontTables* s_Tables = nullptr;

// Created at first use and deleted by Shutdown, so references into the tables must not be kept
// beyond that.
SystemFontTables& Tables()
{
    if (s_Tables == nullptr)
        s_Tables = PLIMO_NEW(SystemFontTables, kMemFont)();
    return *s_Tables;
}

bool IsValid(const FontEngine::SystemFace& face)
{
    return !face.path.empty() && face.faceIndex != -1;
}

int32_t StyleBits(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0) |
           ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0);
}

// Every scalable face of the file under its family and style; the first face of a key wins.
void EnumerateFile(const char* path)
{
    FT_Library library = FontEngine::AcquireLibrary();
    if (library == nullptr)
        return;
    // The real count is known only once a face is open, so the loop starts with one and a
    // collection file raises it.
    FT_Long faceCount = 1;
    for (FT_Long i = 0; i < faceCount; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path, i, &face) != 0)
            break;
        faceCount = face->num_faces;
        if (face->family_name != nullptr && FT_IS_SCALABLE(face))
        {
            FontFaceKey key{core::string(face->family_name, kMemFont), StyleBits(face)};
            // The lookup creates an empty entry for a new key, which is then filled. An entry that
            // records a failed lookup is filled in the same way.
            FontEngine::SystemFace& entry = Tables().faces[key];
            if (!IsValid(entry))
                entry = FontEngine::SystemFace{core::string(path, kMemFont), int32_t(i)};
        }
        FT_Done_Face(face);
    }
    FontEngine::ReleaseLibrary();
}
} // namespace

// The count rises only on success, so a null result must not be matched by ReleaseLibrary.
FT_LibraryRec_* FontEngine::AcquireLibrary()
{
    if (s_Library == nullptr)
    {
        if (FT_New_Library(&s_Memory, &s_Library) != 0)
        {
            s_Library = nullptr;
            return nullptr;
        }
        // FT_New_Library starts without font drivers or renderers; this adds them.
        FT_Add_Default_Modules(s_Library);
    }
    ++s_References;
    return s_Library;
}

void FontEngine::ReleaseLibrary()
{
    if (--s_References == 0 && s_Library != nullptr)
    {
        FT_Done_Library(s_Library);
        s_Library = nullptr;
    }
}

bool FontEngine::Startup()
{
    if (!s_StartedByClass)
        s_StartedByClass = AcquireLibrary() != nullptr;
    return s_StartedByClass;
}

FT_Bitmap_* FontEngine::GetConversionBitmap()
{
    if (!s_ConversionBitmapReady)
    {
        // A later conversion reuses the bitmap's buffer, so converted pixels must be copied out
        // before the next glyph is rendered.
        FT_Bitmap_Init(&s_ConversionBitmap);
        s_ConversionBitmapReady = true;
    }
    return &s_ConversionBitmap;
}

void FontEngine::Shutdown()
{
    // Freeing the bitmap needs the library, so it comes before the release below.
    if (s_ConversionBitmapReady && s_Library != nullptr)
        FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
    s_ConversionBitmapReady = false;
    // Faces still open keep the library until the last one closes.
    if (s_StartedByClass)
        ReleaseLibrary();
    s_StartedByClass = false;
    PLIMO_DELETE(s_Tables, kMemFont);
    s_Tables = nullptr;
}

const dynamic_array<core::string>& FontEngine::GetFallbackFontNames()
{
    dynamic_array<core::string>& names = Tables().fallbackNames;
    if (!names.empty())
        return names;
    for (const char* name : {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif",
                             "Microsoft YaHei", "Gulim", "Malgun Gothic", "MS Gothic", "Nirmala UI"})
        names.push_back(core::string(name, kMemFont));
    for (const char* const* name = GetSystemFallbackFontNames(); name != nullptr && *name != nullptr; ++name)
        names.push_back(core::string(*name, kMemFont));
    // Kept at the end so that the other families are tried first.
    names.push_back(core::string("LastResort", kMemFont));
    return names;
}

FontEngine::SystemFace FontEngine::FindSystemFace(const FontFaceKey& key)
{
    SystemFontTables& tables = Tables();
    SystemFaceIndex::const_iterator known = tables.faces.find(key);
    // A valid entry is used; an empty one records a name looked up and not found.
    if (known != tables.faces.end() && (IsValid(known->second) || known->second.path.empty()))
        return known->second;
    const SystemFontInfo info = FindSystemFont(key.name.c_str(), (key.style & 1) != 0, (key.style & 2) != 0);
    // The empty entry is stored as well, so the system is asked once for a missing name.
    if (info.path.empty())
        return tables.faces[key] = SystemFace();
    const bool enumeratedNow = tables.enumerated.count(core::string(info.path.c_str(), kMemFont)) == 0;
    if (enumeratedNow)
    {
        EnumerateFile(info.path.c_str());
        tables.enumerated.insert(core::string(info.path.c_str(), kMemFont));
    }
    if (info.familyName == key.name.c_str())
    {
        SystemFaceIndex::const_iterator found = tables.faces.find(key);
        // Had the file been scanned before, its key would have been found at the top, so only a
        // fresh scan can add it. A file with only the regular face leaves the bold key empty, and
        // FontFaceCache then tries style 0.
        if (enumeratedNow && found != tables.faces.end() && IsValid(found->second))
            return found->second;
        return tables.faces[key] = SystemFace();
    }
    // Found under another family name: that family's entry serves the name asked for.
    const FontFaceKey answered{core::string(info.familyName.c_str(), kMemFont),
                               (info.bold ? 1 : 0) | (info.italic ? 2 : 0)};
    // If "Foo" is answered by bold "Bar", the entry for ("Bar", 1) is copied to the key of "Foo",
    // and the next lookup ends at the first find.
    SystemFaceIndex::const_iterator found = tables.faces.find(answered);
    if (found != tables.faces.end() && IsValid(found->second))
        return tables.faces[key] = found->second;
    tables.faces[answered] = SystemFace();
    return tables.faces[key] = SystemFace();
}
} // namespace TextRendering
