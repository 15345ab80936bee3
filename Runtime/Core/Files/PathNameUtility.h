#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>

// Path names as engine strings with "/" as the only separator. Pure text: nothing here touches the file
// system.

// a and b joined by exactly one "/" (either may be empty).
core::string AppendPathName(const core::string& a, const core::string& b);
core::string AppendPathName(const char* a, const char* b);
// path + "." + extension; the path unchanged for an empty extension.
core::string AppendFileExtension(const core::string& path, const core::string& extension);
// The text after the last "." of the last component; empty when that component has none.
core::string GetFileExtension(const core::string& path);
// The path without the extension of its last component.
core::string DeletePathNameExtension(const core::string& path);
core::string GetLastPathNameComponent(const core::string& path);
// The parent: "/" when only the root remains, empty when the path holds no "/".
core::string RemoveLastPathSegment(const core::string& path);
core::string RemoveFirstPathSegment(const core::string& path);
// Drops one leading "/" (not of "//..." and not of a lone "/").
core::string StripLeadingSlash(const core::string& path);
// Cuts as many characters as oldBase has from the start of the path (without comparing them) and joins
// the rest to newBase; backslashes become "/" in all three.
core::string ReplacePathPrefix(const core::string& path, const core::string& oldBase,
                               const core::string& newBase);
void ConvertBackslashesInPlace(char* path);
// atStart: the text after a leading prefix (the path unchanged when it does not begin with it); else the
// text after the first occurrence of the prefix anywhere (the whole path when absent). Slashes that
// follow the prefix are skipped in both cases.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);
