/*
 * Lets animation curves drive a renderer's material slots, its materials' shader properties and
 * its receive-shadows flag. For the two material bindings, MatchAttribute packs a curve's path
 * into a 32-bit attribute, ResolveTarget turns that into the boundIndex of a BoundCurve, and the
 * read and write methods decode boundIndex on each call. These two hold no state, so one shared
 * object of each serves all renderers. Registration makes the objects through their getters;
 * unregistration deletes them and clears the pointers.
 */
#include "Runtime/Cameras/Renderers/RendererAnimationBindings.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <cstdlib>
#include <cstring>

using namespace renderer_binding;

namespace
{
const char kSlotPrefix[] = "m_Materials.Array.data[";
const char kPropertyPrefix[] = "material.";

Renderer* Target(const BoundCurve& bound)
{
    return ObjectCast<Renderer>(bound.targetObject);
}

class MaterialSlotBinding final : public GenericPropertyBinding
{
public:
    float ReadValue(const BoundCurve&) const override { return 0.0f; }
    void WriteValue(const BoundCurve&, float) const override {}
    void WriteReference(const BoundCurve& bound, int32_t instanceID) const override
    {
        Renderer* renderer = Target(bound);
        // The slot count can change after the curve was bound, so the index is checked on each
        // write. One past the end is dropped; the slots do not grow.
        if (renderer != nullptr && bound.boundIndex < uint32_t(renderer->GetMaterialCount()))
            renderer->SetMaterial(instanceID, int(bound.boundIndex));
    }
    int32_t ReadReference(const BoundCurve& bound) const override
    {
        Renderer* renderer = Target(bound);
        if (renderer == nullptr || bound.boundIndex >= uint32_t(renderer->GetMaterialCount()))
            return 0;
        return renderer->GetMaterial(int(bound.boundIndex));
    }
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve, GenericBinding& out) const override
    {
        const char* text = attribute.c_str();
        if (!isReferenceCurve || std::strncmp(text, kSlotPrefix, sizeof(kSlotPrefix) - 1) != 0 ||
            std::strchr(text, ']') == nullptr)
            return false;
        // The prefix test above guarantees the bracket, and strtol stops at the closing one:
        // "m_Materials.Array.data[2]" gives slot 2.
        const long index = std::strtol(std::strchr(text, '[') + 1, nullptr, 10);
        if (index < 0 || index > 0x7FFFFFFF)
            return false;
        out.attribute = uint32_t(index);
        return true;
    }
    const TypeRecord* ResolveTarget(Object* target, const GenericBinding& binding, uint32_t& boundIndex) const override
    {
        // The attribute already is the slot number, so it passes through unchanged.
        boundIndex = binding.attribute;
        return ResolveValueType(target, binding);
    }
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding&) const override
    {
        return ObjectCast<Renderer>(target) != nullptr ? Material::GetClassTypeRecord() : nullptr;
    }
};

class MaterialPropertyBinding final : public GenericPropertyBinding
{
public:
    float ReadValue(const BoundCurve& bound) const override
    {
        Renderer* renderer = Target(bound);
        if (renderer == nullptr)
            return 0.0f;
        const int32_t name = int32_t(bound.boundIndex & kNameMask);
        const bool isFloat = (bound.boundIndex & kFloatBit) != 0;
        // The shift binds tighter than the mask, which drops the colour bit: a boundIndex of
        // 0x50000025 gives 5, then 5 & 3 = 1, the y or g component.
        const int component = int(bound.boundIndex >> kComponentShift & 3u);
        // The override sheet comes before the materials, so a value written by WriteValue is the
        // one read back.
        if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties())
        {
            const int index =
                sheet->FindPropertyIndex(name, isFloat ? ShaderPropertySheet::kFloat : ShaderPropertySheet::kVector);
            if (index >= 0)
                return isFloat ? sheet->GetFloat(index) : sheet->GetVector(index)[component];
        }
        // Without an override the first material in slot order that has the property decides;
        // later ones are not looked at.
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Material* material = renderer->GetMaterialPointer(slot);
            if (material == nullptr || !material->HasProperty(name))
                continue;
            if (isFloat)
                return material->GetFloat(name);
            // Read as a colour for x, y, z and w too, since both sets of letters share the
            // component numbers 0 to 3.
            const ColorRGBA color = material->GetColor(name);
            const float values[4] = {color.r, color.g, color.b, color.a};
            return values[component];
        }
        return 0.0f;
    }
    void WriteValue(const BoundCurve& bound, float value) const override
    {
        Renderer* renderer = Target(bound);
        if (renderer == nullptr)
            return;
        const int32_t name = int32_t(bound.boundIndex & kNameMask);
        ShaderPropertySheet& sheet = renderer->GetWritableCustomProperties();
        if ((bound.boundIndex & kFloatBit) != 0)
            sheet.SetFloat(name, value);
        else
        {
            static const float kZero[4] = {0, 0, 0, 0};
            // The colour bit comes from the letters r, g, b and a: "material._Tint.r" is written
            // with the gamma option and "material._Tint.x" without it, though both mean component
            // 0.
            const int options = (bound.boundIndex & kColorBit) != 0 ? ShaderPropertySheet::kOptionGamma : 0;
            sheet.SetVectorComponent(name, int(bound.boundIndex >> kComponentShift & 3u), kZero, options, value);
        }
        // The hash covers the sheet's contents, so it is computed again once the new value is in.
        sheet.ComputeHash();
    }
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve, GenericBinding& out) const override
    {
        const char* text = attribute.c_str();
        if (isReferenceCurve || std::strncmp(text, kPropertyPrefix, sizeof(kPropertyPrefix) - 1) != 0)
            return false;
        const char* name = text + sizeof(kPropertyPrefix) - 1;
        const char* dot = std::strchr(name, '.');
        core::string property(name, dot != nullptr ? size_t(dot - name) : std::strlen(name), kMemString);
        uint32_t word = 0;
        // A path without a component means a float property; its component and colour bits stay 0.
        if (dot == nullptr)
            word = kFloatBit;
        else
        {
            // Exactly one character may follow the dot. The test for the terminator has to come
            // first: it keeps dot[2] inside the string, and it turns away the zero that strchr
            // would find at the end of kLetters.
            if (dot[1] == '\0' || dot[2] != '\0')
                return false;
            static const char kLetters[] = "xyzwrgba";
            const char* found = std::strchr(kLetters, dot[1]);
            if (found == nullptr)
                return false;
            // The letter's position gives both codes. "g" is at 5, so the component is 5 & 3 = 1
            // and the colour bit is set, 0x50000000 in all; "y" is at 1 and gives 0x10000000.
            const uint32_t letter = uint32_t(found - kLetters);
            word = (letter & 3u) << kComponentShift | (letter >= 4 ? kColorBit : 0u);
        }
        // Registered, so that the checksum finds the property's id later.
        FastPropertyName::IDFromString(property.c_str());
        out.attribute = word | FastPropertyName::ComputeNameCRC(property.c_str());
        return true;
    }
    const TypeRecord* ResolveTarget(Object* target, const GenericBinding& binding, uint32_t& boundIndex) const override
    {
        const int32_t id = FastPropertyName::FindByNameCRC(binding.attribute & kNameMask);
        // The low 28 bits change from the name's checksum to the property's id, which the read and
        // write methods use directly; the four bits above stay. With id 37 a "g" curve gets
        // 0x50000025.
        boundIndex = (binding.attribute & ~kNameMask) | (uint32_t(id) & kNameMask);
        return ResolveValueType(target, binding);
    }
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding&) const override
    {
        // Each curve carries one float, so a vector property needs a curve for each component that
        // is animated.
        return ObjectCast<Renderer>(target) != nullptr ? &BuiltinValueTypes::Float : nullptr;
    }
};

float ReadReceiveShadows(Object* target)
{
    Renderer* renderer = ObjectCast<Renderer>(target);
    return renderer != nullptr && renderer->GetReceiveShadows() ? 1.0f : 0.0f;
}

void WriteReceiveShadows(Object* target, float value)
{
    if (Renderer* renderer = ObjectCast<Renderer>(target))
        renderer->SetReceiveShadows(GenericPropertyBoolFromFloat(value));
}

MaterialSlotBinding* s_SlotBinding = nullptr;
MaterialPropertyBinding* s_PropertyBinding = nullptr;
GenericPropertyBinding* s_GenericBinding = nullptr;
} // namespace

// Made on first use and kept until the class cleanup.
IAnimationBinding& GetRendererMaterialSlotBinding()
{
    if (s_SlotBinding == nullptr)
        s_SlotBinding = PLIMO_NEW(MaterialSlotBinding, kMemAnimation)();
    return *s_SlotBinding;
}

IAnimationBinding& GetRendererMaterialPropertyBinding()
{
    if (s_PropertyBinding == nullptr)
        s_PropertyBinding = PLIMO_NEW(MaterialPropertyBinding, kMemAnimation)();
    return *s_PropertyBinding;
}

IAnimationBinding& GetRendererGenericBinding()
{
    if (s_GenericBinding == nullptr)
    {
        // The property is registered only when the object is made, so further calls do not add it
        // again.
        s_GenericBinding = PLIMO_NEW(GenericPropertyBinding, kMemAnimation)();
        s_GenericBinding->RegisterProperty("m_ReceiveShadows", &BuiltinValueTypes::Bool, &ReadReceiveShadows,
                                           &WriteReceiveShadows);
    }
    return *s_GenericBinding;
}

void RegisterRendererAnimationBindings()
{
    IAnimationBindingRegistry* animation = GetIAnimation() != nullptr ? GetAnimationBindingRegistry() : nullptr;
    if (animation == nullptr)
        return;
    const TypeRecord* type = Renderer::GetClassTypeRecord();
    animation->RegisterBinding(type, kRendererMaterialSlotBindingKind, &GetRendererMaterialSlotBinding());
    animation->RegisterBinding(type, kRendererMaterialPropertyBindingKind, &GetRendererMaterialPropertyBinding());
    animation->RegisterBinding(type, kRendererGenericBindingKind, &GetRendererGenericBinding());
}

void UnregisterRendererAnimationBindings()
{
    // Each object is made by its own getter, so some of them may not exist here.
    if (s_SlotBinding != nullptr)
        PLIMO_DELETE(s_SlotBinding, kMemAnimation);
    if (s_PropertyBinding != nullptr)
        PLIMO_DELETE(s_PropertyBinding, kMemAnimation);
    if (s_GenericBinding != nullptr)
        PLIMO_DELETE(s_GenericBinding, kMemAnimation);
    // Cleared so that a getter called after the clean-up makes a new object instead of returning a
    // deleted one.
    s_SlotBinding = nullptr;
    s_PropertyBinding = nullptr;
    s_GenericBinding = nullptr;
}
