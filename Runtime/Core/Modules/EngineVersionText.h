#pragma once

// The engine version string: a ten-character build constant, year first. Start-up prints it and a
// serialized file without type trees must carry exactly it.
const char* GetEngineVersionString();

// The engine version string followed by the build's source revision, "<version> (<12 hex digits>)";
// both parts come from the build.
const char* GetEngineVersionText();
