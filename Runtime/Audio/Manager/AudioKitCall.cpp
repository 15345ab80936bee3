/*
 * Turns a failed kit call into one error line: the path is shortened by AudioSourcePathText, then
 * logged with the kit's own error string.
 */
#include "Runtime/Audio/Manager/AudioKitCall.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <cstdio>
#include <cstring>

void AudioSourcePathText(const char* file, char* text, int size)
{
    const char* start = file;
    // The last match wins: /Runtime/x/Runtime/Audio/A.cpp gives Runtime/Audio/A.
    for (const char* found = std::strstr(file, "Runtime/"); found != nullptr; found = std::strstr(found + 1, "Runtime/"))
        start = found;
    int length = static_cast<int>(std::strlen(start));
    const char* dot = std::strrchr(start, '.');
    const char* slash = std::strrchr(start, '/');
    // A dot before the last slash belongs to a folder name and cuts nothing.
    if (dot != nullptr && (slash == nullptr || dot > slash))
        length = static_cast<int>(dot - start);
    std::snprintf(text, static_cast<size_t>(size), "%.*s", length, start);
}

void ReportAudioKitFailure(audiokit::Result result, const char* path, int line, const char* callText)
{
    char source[256];
    AudioSourcePathText(path, source, sizeof(source));
    LogReport(kLogModeError, 0, "%s(%d) : Error executing %s (%s)", source, line, callText,
              audiokit::ErrorString(result));
}
