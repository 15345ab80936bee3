#pragma once

// The web-request module: its life with the engine's modules, its frame step in the player loop, and
// its two reaches into managed code (a redirect's resolution, script-backed download handlers). The
// player loop and the scripting bridge sit above networking, so they are joined here.
void InstallWebRequestModule();
