#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class FileAccessor;

// Where the precomputed GI data of a system or probe set is found: each file is named by the identifier
// relative to the scene's GI data folder, with one fallback folder for scenes from asset bundles.

// The identifier's 32 lowercase hexadecimal digits in byte order: the first two, "/", all 32, then "."
// and the extension unless it is empty.
core::string MakeGIDataFileName(const uint8_t identifier[16], const char* extension);
// The second extension of the solver-dependent files for a data layout number.
const char* GetGIDataLayoutName(int32_t layout);
// The folder and the name joined by one "/", made absolute when the file system does not take the
// folder as absolute.
core::string JoinGIDataPath(const core::string& folder, const core::string& name);
// The scene file's GI data folder: its directory, "GI", then its file name without extension
// (Levels/Town.scene gives Levels/GI/Town).
core::string GetSceneGIDataFolder(const core::string& scenePath);
// True when the accessor holds the file open for reading. A folder inside an asset bundle ("archive:/")
// is retried at its "Lightmaps" folder two levels up; a file found nowhere is reported unless quiet.
bool OpenGIDataFile(FileAccessor& file, const core::string& folder, const core::string& name, bool quiet);
