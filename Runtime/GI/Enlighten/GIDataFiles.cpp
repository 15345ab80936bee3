/*
 * Turns a GI identifier into a relative file name, joins it to a scene's GI data folder and opens
 * the result. The layout name supplies part of the extension for solver-dependent files, and
 * opening tries the same relative name in one folder or, for asset bundles, two. No state is kept
 * between calls.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileUtilities.h"

#include <cstdio>
#include <cstring>

core::string MakeGIDataFileName(const uint8_t identifier[16], const char* extension)
{
    char digits[33];
    // Each write puts down two digits and a terminator that the next write covers, so 33
    // characters hold all 16 bytes. An identifier starting with bytes 0xA3 0x0F gives a name
    // starting "a3/a30f".
    for (int i = 0; i < 16; ++i)
        std::snprintf(digits + 2 * i, 3, "%02hhx", identifier[i]);
    core::string name = AppendPathName(core::string(digits, digits + 2), core::string(digits));
    if (extension != nullptr && extension[0] != 0)
    {
        name += ".";
        name += extension;
    }
    return name;
}

const char* GetGIDataLayoutName(int32_t layout)
{
    switch (layout)
    {
    case -1:
    case 5:
        return "neo";
    case 0:
        return "ref";
    case 1:
        return "sse";
    default:
        return "nil";
    }
}

core::string JoinGIDataPath(const core::string& folder, const core::string& name)
{
    const core::string joined = AppendPathName(folder, name);
    return IsAbsoluteFilePath(folder) ? joined : PathToAbsolutePath(joined);
}

core::string GetSceneGIDataFolder(const core::string& scenePath)
{
    const size_t slash = scenePath.rfind('/');
    const core::string directory = slash == core::string::npos ? core::string() : scenePath.substr(0, slash);
    return AppendPathName(AppendPathName(directory, core::string("GI")),
                          DeletePathNameExtension(GetLastPathNameComponent(scenePath)));
}

namespace
{
bool OpenForReading(FileAccessor& file, const core::string& path)
{
    return file.Open(FilePathRecord(path), 0);
}
} // namespace

bool OpenGIDataFile(FileAccessor& file, const core::string& folder, const core::string& name, bool quiet)
{
    bool open = OpenForReading(file, JoinGIDataPath(folder, name));
    if (!open && std::strncmp(folder.c_str(), "archive:/", 9) == 0)
    {
        // For "archive:/a/b/c" the two removals leave "archive:/a", so the same name is tried
        // under "archive:/a/Lightmaps".
        const core::string lightmaps =
            AppendPathName(RemoveLastPathSegment(RemoveLastPathSegment(folder)), core::string("Lightmaps"));
        open = OpenForReading(file, JoinGIDataPath(lightmaps, name));
    }
    // The accessor is the caller's, so the open file outlives this call.
    if (!open && !quiet)
        LogReport(kLogModeError, 0, "Failed opening GI file: '%s'.\n", name.c_str());
    return open;
}
