#pragma once

class Mesh;
class Object;

// The mesh a filter edits as its own: the same mesh once it belongs to the filter, else a copy named
// "<name> Instance" (or, when there is nothing to copy, the mesh or a new one reset and named after the
// filter), marked as the filter's. Outside play this leaks meshes, which is reported.
Mesh* InstantiateMeshForFilter(Mesh* mesh, Object& filter, bool worldPlaying);
