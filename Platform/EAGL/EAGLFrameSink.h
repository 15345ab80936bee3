#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Stands in for the screen a presented drawable goes to: the last presented frame kept in memory as RGBA
// bytes, rows top-down as a screen shows them, and written as PNG on request.

struct EAGLFrame
{
    int width = 0;
    int height = 0;
    // Presentations so far, counted from 1; 0 before the first.
    uint64_t number = 0;
    const uint8_t* rgba = nullptr;
};

// The last presented frame; valid until the next presentation (main thread).
EAGLFrame EAGLGetLastFrame();
// A presentation: the memory where its RGBA pixels go, rows bottom-up as GL reads them, then the end of
// the frame, which makes it the last one. The rows are put in screen order when the frame is asked for.
uint8_t* EAGLFrameSinkBeginFrame(int width, int height);
void EAGLFrameSinkEndFrame();
// A presentation whose pixels stay with the presenter (a Metal drawable): it counts, and the last frame has
// its size but no pixels.
void EAGLFrameSinkCountFrame(int width, int height);
// The presentation (counted from 1) whose pixels are read back where a presenter shows the frames, or
// where the sink keeps only the frames it wants; 0 for none.
void EAGLFrameSinkSetWantedFrame(uint64_t number);
bool EAGLFrameSinkWantsNextFrame();
// Whether a present without a presenter reads every frame back (the default, for code that looks at each
// frame it presents) or only the wanted one: a player that saves a frame only when asked reads no other.
void EAGLFrameSinkSetKeepEveryFrame(bool keep);
bool EAGLFrameSinkKeepsEveryFrame();
// Presentations so far, without turning the last frame's rows.
uint64_t EAGLFrameSinkPresentedCount();
// Presentations whose pixels were read back so far.
uint64_t EAGLFrameSinkReadBackCount();
// Forgets the frames (counting starts again) and frees the memory.
void EAGLFrameSinkReset();

// Writes RGBA rows (top-down) as an 8-bit RGBA PNG. False, with the reason in error, on failure.
bool EAGLWritePNG(const char* path, const uint8_t* rgba, int width, int height, std::string& error);
// Reads an 8-bit RGBA PNG (other kinds are converted to it). False, with the reason, on failure.
bool EAGLReadPNG(const char* path, std::string& rgba, int& width, int& height, std::string& error);
