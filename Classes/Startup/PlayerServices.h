#pragma once

// Installs every service that one layer of the engine reaches in a layer above it, for the player
// program and the tests of the player alike. Call once, after the command line is parsed and before
// the application starts. bundlePath: the folder holding "Data".
void InstallPlayerServices(const char* bundlePath);
