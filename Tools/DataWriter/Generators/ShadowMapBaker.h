#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

struct DescribedObject;

// A shadow map baked when the file is written, as the game's editor command bakes it: a ShadowMap
// component's "bakeShadows" object ({} — it has no keys) fills the component's "cells" (an int vector the
// description declares, left empty) from the file's scene. Cell (x, z) is centred at the map's world
// position plus (x * cellSize, sampleHeight, z * cellSize); a ray of at most 10 units goes from there
// against the light's forward axis (the first ShadowLight of the file, on its own transform's rotation),
// against the enabled box and mesh colliders of active objects on layer 11 only, and the cell is 1 where it
// hits one, else 0; the cell's index comes from the centre in the map's own space, as the game reads it.
// A ray starting inside a box or meeting a mesh triangle from behind passes, as the engine's casts do.
// A file without a ShadowLight, a map without its cells field or of no cells, or a collider of another kind
// on layer 11 stops the writer naming the map and the key.
struct PendingShadowBake
{
    size_t map = 0; // index of the ShadowMap component among the objects
    const rapidjson::Value* bake = nullptr;
};

bool BakeShadowMaps(std::vector<DescribedObject>& objects, const std::vector<PendingShadowBake>& bakes, std::string& error);
