#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdint>
#include <functional>
#include <map>

class Object;

// A texture held by instance id; stored as a "PPtr<Texture>". Textures sit above the shaders, so the
// material knows them only as objects.
class TextureReference
{
public:
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return "PPtr<Texture>"; }

    TextureReference() = default;
    explicit TextureReference(int32_t instanceID) : m_InstanceID(instanceID) {}
    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    Object* Resolve() const;
    bool operator==(const TextureReference& other) const { return m_InstanceID == other.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};

// A saved texture entry: scale and offset, then the texture (stored texture first).
struct PlimoTexEnv
{
    static const char* GetTypeString() { return "PlimoTexEnv"; }
    static constexpr uint64_t kMinStreamedSize = 28;

    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    TextureReference m_Texture;

    bool operator==(const PlimoTexEnv& other) const
    {
        return m_Scale.x == other.m_Scale.x && m_Scale.y == other.m_Scale.y &&
               m_Offset.x == other.m_Offset.x && m_Offset.y == other.m_Offset.y &&
               m_Texture == other.m_Texture;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Binds texture objects to a property sheet; textures fill it at start-up. Without it, a material's
// textures are kept but bind nothing.
struct MaterialTextureHooks
{
    // Binds the texture (null unbinds) and, when scale is given, its scale and offset.
    void (*bindTexture)(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                        Object* texture, const float* scale, const float* offset) = nullptr;
};
void SetMaterialTextureHooks(const MaterialTextureHooks& hooks);
const MaterialTextureHooks& GetMaterialTextureHooks();
void BindMaterialTexture(ShaderPropertySheet& sheet, int32_t name, Object* texture, const float* scale,
                         const float* offset);

// The values a material's author set, one entry per property name, kept across shader changes: names
// the current shader does not declare stay.
class PlimoPropertySheet
{
public:
    static const char* GetTypeString() { return "PlimoPropertySheet"; }
    static constexpr uint64_t kMinStreamedSize = 12;

    template <typename Value>
    using PropertyMap = std::map<int32_t, Value, std::less<int32_t>,
                                 stl_allocator<std::pair<const int32_t, Value>, kMemDefault>>;
    typedef PropertyMap<PlimoTexEnv> TexEnvMap;
    typedef PropertyMap<float> FloatMap;
    typedef PropertyMap<ColorRGBA> ColorMap;

    void Clear();
    bool operator==(const PlimoPropertySheet& other) const;

    // Writes the values into the sheet's properties of the same name and kind; others are skipped.
    void ApplyToPropertySheet(ShaderPropertySheet& sheet) const;
    // Adds the sheet's properties that no map holds, with the sheet's values; whether any was added.
    bool AddMissingFromPropertySheet(const ShaderPropertySheet& sheet);
    // Adds the other record's entries this one lacks; entries held keep their values.
    void AddMissingEntries(const PlimoPropertySheet& other);

    PlimoTexEnv& GetOrCreateTexEnv(int32_t name) { return m_TexEnvs[name]; }
    float& GetOrCreateFloat(int32_t name) { return m_Floats.try_emplace(name, 0.0f).first->second; }
    ColorRGBA& GetOrCreateColor(int32_t name)
    {
        return m_Colors.try_emplace(name, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f)).first->second;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
