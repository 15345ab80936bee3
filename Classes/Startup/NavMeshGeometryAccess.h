#pragma once

// Gives run-time navigation builds the meshes, terrains and geometry they read, and agents and obstacles
// their renderer bounds; all sit above navigation.
void InstallNavMeshGeometryAccess();
