#pragma once

// Lets serialized files be read through the engine's file system, so that files inside the mounted
// player archive load like loose ones.
void InstallFileSystemCacherBackend();
void RemoveFileSystemCacherBackend();
