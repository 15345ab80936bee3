#pragma once

#include "Platform/AudioKit/AudioKit.h"

// Every failed kit call is logged as an error with the calling source's path (from "Runtime/" on, no
// extension), its line and the call's text, and the caller goes on. Where the reported path or line is
// fixed whatever our folders, the caller passes them to AUDIO_KIT_CALL_AT.
void ReportAudioKitFailure(audiokit::Result result, const char* path, int line, const char* callText);
// Inline, so that the calls that succeed (nearly all, many per frame) cost only the comparison.
inline bool LogAudioKitFailure(audiokit::Result result, const char* path, int line, const char* callText)
{
    if (result == audiokit::kOK)
        return true;
    ReportAudioKitFailure(result, path, line, callText);
    return false;
}
// The source path as the log line names it: from "Runtime/" on, without the extension.
void AudioSourcePathText(const char* file, char* text, int size);

#define AUDIO_KIT_CALL_AT(path, line, expression) LogAudioKitFailure((expression), path, line, #expression)
#define AUDIO_KIT_CALL(expression) AUDIO_KIT_CALL_AT(__FILE__, __LINE__, expression)
