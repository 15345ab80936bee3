#pragma once

#include <cstdint>
#include <string>

// Writes small QuickTime clips for the video cases: MJPEG video whose frame k is one flat colour
// (ClipColour(k)), and optionally a stereo 16-bit tone. Deterministic: the same settings give the same bytes.
struct ClipSettings
{
    int width = 64;
    int height = 32;
    int frameRate = 10;
    int frames = 10;
    // 0 for none; else a stereo 16-bit tone of this pitch at 44.1 kHz, as long as the video.
    double toneHertz = 440.0;
    // Each frame flat (false: a moving gradient over the colour, as a real clip would have).
    bool flat = true;
    // 0 for none; else a second audio track after the first, a stereo tone of this pitch.
    double secondToneHertz = 0.0;
    // The index before the samples, so that a reader that cannot seek (a plain HTTP download) plays it.
    bool indexFirst = false;
    // False writes the tone alone.
    bool video = true;
};

struct ClipColour
{
    uint8_t r, g, b;
};
// The flat colour of frame k (indices repeat every 16).
ClipColour ClipColourOf(int frame);

// False, with the reason, when the file cannot be written.
bool WriteClip(const std::string& path, const ClipSettings& settings, std::string& error);
