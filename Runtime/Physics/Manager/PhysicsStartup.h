#pragma once

// The kit's start and stop, run by the physics manager's class hooks, and the scene's re-creation.

// Start the kit and its one scene (adaptive force off, PCM on); "Couldn't load physics" when the kit
// cannot be made, and physics then stays off.
void StartPhysics();
void StopPhysics();
// Releases the scene (its event callback detached first) and makes a new one with these flags.
void RecreatePhysicsScene(bool adaptiveForce, bool pcm);
