/*
 * Holds one file-static pointer per optional module and hands it out through a getter and setter
 * pair, so engine code can reach a module without linking to its implementation. A module's setter
 * call is what makes the matching getter answer non-null. The getters at the end have no slot
 * behind them and return a constant null.
 */
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
// These are constant-initialised, so a getter called from another unit's static constructor reads
// null and not an indeterminate value.
IAnimation* s_IAnimation = nullptr;
IAnimationStateNetworkProvider* s_IAnimationStateNetworkProvider = nullptr;
IAudio* s_IAudio = nullptr;
IEnlighten* s_IEnlighten = nullptr;
IIMGUI* s_IIMGUI = nullptr;
IParticleSystem* s_IParticleSystem = nullptr;
IPhysics* s_IPhysics = nullptr;
IRaycast* s_IRaycast = nullptr;
ITerrainManager* s_ITerrainManager = nullptr;
TextRendering::ITextRendering* s_ITextRendering = nullptr;
void* s_NetworkingSlot = nullptr;
} // namespace

// Returns the slot's value at this moment. A caller that stores the pointer does not notice a
// later SetIAnimation, which is why it is fetched anew for every use.
IAnimation* GetIAnimation()
{
    return s_IAnimation;
}

void SetIAnimation(IAnimation* module)
{
    // Overwrites whatever was there: a second install replaces the first and null empties the
    // slot. The previous object is not deleted here, so its lifetime stays with whoever made it.
    // The other setters work the same way.
    s_IAnimation = module;
}

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return s_IAnimationStateNetworkProvider;
}

void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module)
{
    s_IAnimationStateNetworkProvider = module;
}

IAudio* GetIAudio()
{
    return s_IAudio;
}

void SetIAudio(IAudio* module)
{
    s_IAudio = module;
}

IEnlighten* GetIEnlighten()
{
    return s_IEnlighten;
}

void SetIEnlighten(IEnlighten* module)
{
    s_IEnlighten = module;
}

IIMGUI* GetIIMGUI()
{
    return s_IIMGUI;
}

void SetIIMGUI(IIMGUI* module)
{
    s_IIMGUI = module;
}

IParticleSystem* GetIParticleSystem()
{
    return s_IParticleSystem;
}

void SetIParticleSystem(IParticleSystem* module)
{
    s_IParticleSystem = module;
}

IPhysics* GetIPhysics()
{
    return s_IPhysics;
}

void SetIPhysics(IPhysics* module)
{
    s_IPhysics = module;
}

IRaycast* GetIRaycast()
{
    return s_IRaycast;
}

void SetIRaycast(IRaycast* module)
{
    s_IRaycast = module;
}

ITerrainManager* GetITerrainManager()
{
    return s_ITerrainManager;
}

void SetITerrainManager(ITerrainManager* module)
{
    s_ITerrainManager = module;
}

TextRendering::ITextRendering* GetITextRendering()
{
    return s_ITextRendering;
}

void SetITextRendering(TextRendering::ITextRendering* module)
{
    s_ITextRendering = module;
}

void* GetIPhysics2D()
{
    return nullptr;
}

void* GetOcclusionCullingInterface()
{
    return nullptr;
}

void* GetVRDeviceInterface()
{
    return nullptr;
}

void* GetOptionalInterface1()
{
    return nullptr;
}

void* GetOptionalInterface2()
{
    return nullptr;
}

void* GetOptionalInterface3()
{
    return nullptr;
}

void* GetOptionalInterface4()
{
    return nullptr;
}

void* GetOptionalInterface5()
{
    return nullptr;
}

void* GetOptionalInterface6()
{
    return nullptr;
}

void* GetOptionalInterface7()
{
    return nullptr;
}

void ClearNetworkingInterfaceSlot()
{
    s_NetworkingSlot = nullptr;
}
