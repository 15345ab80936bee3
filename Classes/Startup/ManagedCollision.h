#pragma once

struct CollisionRecord;

// The managed Collision of a physics collision record, as its receiver sees it: what a script's collision
// message gets; installed as the physics module's collision factory.
void* MakeManagedCollision(const CollisionRecord& record);
