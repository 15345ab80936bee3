#pragma once

#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

// Custom binding kinds under which renderers hand their bindings to the animation module: material
// slots, the materials' shader properties and the generic one (receive shadows).
constexpr int kRendererMaterialSlotBindingKind = 21;
constexpr int kRendererMaterialPropertyBindingKind = 22;
constexpr int kRendererGenericBindingKind = 26;

// Attribute words of shader-property curves: the low 28 bits of the name's checksum, the component in
// bits 28-29, colour (gamma) in bit 30, a float property in bit 31.
namespace renderer_binding
{
constexpr uint32_t kNameMask = (1u << 28) - 1;
constexpr uint32_t kComponentShift = 28;
constexpr uint32_t kColorBit = 1u << 30;
constexpr uint32_t kFloatBit = 1u << 31;
} // namespace renderer_binding

// "m_Materials.Array.data[i]" reference curves swap the material of slot i.
IAnimationBinding& GetRendererMaterialSlotBinding();
// "material.<property>" and "material.<property>.<x|y|z|w|r|g|b|a>" float curves drive the property
// through the renderer's own override sheet; the shared materials are never written.
IAnimationBinding& GetRendererMaterialPropertyBinding();
// "m_ReceiveShadows".
IAnimationBinding& GetRendererGenericBinding();

// With an animation module: the three handed to it for the renderer class. Without one, nothing. The
// class cleanup frees them.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
