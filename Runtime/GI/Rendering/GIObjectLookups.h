#pragma once

#include <cstdint>

class Object;
class MeshRenderer;
class Light;

// Loaded objects by instance ID for the GI code: nothing is loaded, and only the exact type matches (a
// derived class does not).
Object* LookUpLoadedObject(int32_t instanceID);
MeshRenderer* LookUpMeshRenderer(int32_t instanceID);
// Terrains live above the GI code: found by their class name.
Object* LookUpTerrain(int32_t instanceID);
Light* LookUpLight(int32_t instanceID);
