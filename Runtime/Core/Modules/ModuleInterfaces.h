#pragma once

// Process-wide slots of the optional engine modules. A module installs its interface in its
// initialisation and clears it in its clean-up, both on the main thread; users fetch the pointer and
// test it for null before every use, so code that uses a module goes on with less when it is absent.
// No locking: the slots change only during engine start and shutdown.

class IAnimation;
class IAnimationStateNetworkProvider;
class IAudio;
class IEnlighten;
class IIMGUI;
class IParticleSystem;
class IPhysics;
class IRaycast;
class ITerrainManager;
namespace TextRendering
{
class ITextRendering;
} // namespace TextRendering

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);

// Interfaces that no module of this program installs; they always answer null and their users skip
// the work.
void* GetIPhysics2D();
void* GetOcclusionCullingInterface();
void* GetVRDeviceInterface();
void* GetOptionalInterface1(); // player-loop module hook
void* GetOptionalInterface2(); // asked by global illumination and pause handling
void* GetOptionalInterface3(); // asked before presentation
void* GetOptionalInterface4(); // asked by physics and skinned meshes
void* GetOptionalInterface5(); // asked by the terrain manager
void* GetOptionalInterface6(); // asked by colliders and the physics manager
void* GetOptionalInterface7(); // asked by pause handling

// The slot that networking shutdown clears; nothing reads it.
void ClearNetworkingInterfaceSlot();
