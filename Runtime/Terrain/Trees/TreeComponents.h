#pragma once

#include "Runtime/Terrain/Data/TreeComponentLookups.h"

class GameObject;
struct LODGroupDescription;

// The engine's answers to the tree code's lookups: billboard renderers and their assets, wind receivers
// and wind assets.
const TreeComponentLookups& GetEngineTreeComponentLookups();

// The level-of-detail group on a prefab's root, its levels made from the stored ones; null for none.
const LODGroupDescription* FindPrefabLODGroup(GameObject& prefab);
