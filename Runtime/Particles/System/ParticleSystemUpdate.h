#pragma once

struct PlimoScene;
class LoadSceneOperation;

// The frame's particle stages: the update starts every listed system's step job, the end of the frame takes
// the results over and ends the systems that have finished. The player loop calls both.
void ParticleSystemFrameUpdate();
void ParticleSystemEndOfFrame();
// A loaded scene's systems run one update at once, so they show on its first frame.
void ParticleSystemAfterSceneLoad(PlimoScene* scene, LoadSceneOperation* operation, int mode);
// Every listed system's job taken over.
void SyncAllParticleSystems();
// The particles module in the engine's interface slot while the class is registered.
void InstallParticlesModule();
void UninstallParticlesModule();
