#pragma once

// The desktop's sound device as the audio kit's real-time output driver: SDL's audio callback drains
// the blocks the kit's mixer thread makes. Registered before the kit starts; without an audio device
// (SDL's audio does not start) nothing is registered and the kit plays on its no-sound output. A device
// that cannot be opened refuses the kit's init, which then falls back to the no-sound output.
bool DesktopRegisterAudioDriver();
void DesktopUnregisterAudioDriver();
