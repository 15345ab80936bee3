/*
 * Turns the path and byte range of a streamed resource into a read request, refusing what falls
 * outside the player's folders or the file's end. PrepareRequest resolves the path first, because
 * the file's length is asked for only once the path has been accepted. Both functions write their
 * output after the last check, so a refusal leaves the caller's data as it was.
 */
#include "Runtime/FileSystem/AsyncRead/StreamedResource.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/FileSystem/Cache/LocalCache.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/FileUtilities.h"

namespace
{
// Compares whole components, so "a/../b" is caught at its second component while "a..b/c" passes.
bool HasParentStep(const core::string& path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == core::string::npos)
            end = path.size();
        if (end - start == 2 && path[start] == '.' && path[start + 1] == '.')
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool ResolveStreamedResourcePath(const core::string& source, core::string* resolved)
{
    // Backslashes are converted first, otherwise "a\..\b" would hold no component that the parent
    // check recognises. That check also comes before the archive shortcut, so archive paths cannot
    // skip it.
    core::string path(source, kMemFile);
    ConvertBackslashesInPlace(path.data());
    if (path.empty() || HasParentStep(path))
        return false;
    // Files inside mounted bundles are named as they are.
    if (BeginsWith(path.c_str(), "archive:/"))
    {
        *resolved = path;
        return true;
    }
    // The folder tests compare text from the first character, so a relative source must be made
    // absolute before them.
    path = PathToAbsolutePath(path);
    const char* bundle = GetBundlePath();
    const char* caches = GetCachesPath();
    const bool allowed = PathLiesInsideFolder(path, FileSystem::GetCurrentDirectory()) ||
                         PathLiesInsideFolder(path, GetLocalCacheRoot()) ||
                         (bundle != nullptr && PathLiesInsideFolder(path, core::string(bundle))) ||
                         (caches != nullptr && PathLiesInsideFolder(path, core::string(caches)));
    if (!allowed)
        return false;
    *resolved = path;
    return true;
}

bool StreamedResource::PrepareRequest(AsyncReadRequest& request, void* buffer) const
{
    core::string path(kMemFile);
    if (!ResolveStreamedResourcePath(m_Source, &path))
    {
        const core::string message =
            Format("Streamed resource path %s lies outside the player's folders", m_Source.c_str());
        LogReport(kLogModeError, 0, "%s", message.c_str());
        return false;
    }
    const uint64_t length = GetFileLength(path);
    // Subtracting after the offset test avoids a sum that could wrap. With length 100 and offset
    // 60, size 40 passes and 41 is refused.
    if (m_Offset > length || m_Size > length - m_Offset)
    {
        const core::string message = Format("Streamed resource range %llu+%llu lies past the end of %s",
                                            static_cast<unsigned long long>(m_Offset),
                                            static_cast<unsigned long long>(m_Size), m_Source.c_str());
        LogReport(kLogModeError, 0, "%s", message.c_str());
        return false;
    }
    request.path = path;
    request.offset = m_Offset;
    request.size = m_Size;
    request.buffer = buffer;
    return true;
}
