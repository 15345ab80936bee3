#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

struct FT_LibraryRec_;
struct FT_Bitmap_;

namespace TextRendering
{
// A face as fonts ask for it: a family name and style bits (1 bold, 2 italic).
struct FontFaceKey
{
    core::string name;
    int32_t style = 0;
};
bool operator<(const FontFaceKey& a, const FontFaceKey& b);

// FreeType, started with the font class through the engine's allocator under the font label, and shut
// down with it once no face is open; and the process-wide name tables of dynamic fonts.
namespace FontEngine
{
bool Startup();
void Shutdown();

// Every open face holds a reference; null when FreeType cannot be started.
FT_LibraryRec_* AcquireLibrary();
void ReleaseLibrary();
// The one bitmap glyphs of other pixel modes are converted into; lives until shutdown.
FT_Bitmap_* GetConversionBitmap();

// Families tried for a character no font of a text has: common ones, the system's for the user's
// language, then "LastResort". Built once.
const dynamic_array<core::string>& GetFallbackFontNames();

// Where a system face lives: its file and face number, or an empty path when the system has none.
struct SystemFace
{
    core::string path;
    int32_t faceIndex = -1;
};
// The system face of the key, looked up once (the whole file of a face found is indexed).
SystemFace FindSystemFace(const FontFaceKey& key);
} // namespace FontEngine
} // namespace TextRendering
