#pragma once

#include <cstdint>

// For the test scripts linked into the player: saves the frame the current tick presents, numbered, to
// the -capture-file path (whose "%d" takes its number), so that a case saves the moment its script sees
// rather than a frame counted in advance. Returns that frame's number, or 0 (a failed run) when the path
// holds no "%d". Main thread.
uint64_t PlayerCaptureThisFrame();
