#pragma once

// Gives run-time navigation builds the meshes and mesh geometry they read; meshes sit above navigation.
void InstallNavMeshGeometryAccess();
