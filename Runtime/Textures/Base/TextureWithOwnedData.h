#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Textures/Base/Texture.h"

// The device life cycle shared by textures that keep their own CPU copy of the pixels. Deliberately not a
// registered class: each subclass still declares Texture as its base, so type ids and layouts stay as
// they were; the overrides here call Texture directly.
class TextureWithOwnedData : public Texture
{
public:
    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override;

    bool IsReadable() const override { return m_IsReadable; }
    bool IsReloadable() const override;
    void UnloadFromDevice(bool force) override;
    void ReloadToDevice() override;

    bool IsUploaded() const { return m_IsUploaded; }

protected:
    TextureWithOwnedData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TextureWithOwnedData() override;

    template <class T>
    static T* CreateWithDefaults(MemLabelIdentifier label)
    {
        auto* texture = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, label));
        if (texture == nullptr)
            return nullptr;
        texture->ResetDefaults();
        texture->PostLoad(kPostLoadDefault);
        return texture;
    }

    // Each kind has its own device call; the shared life cycle only needs to trigger it.
    virtual void UploadOwnedData() = 0;
    void DeleteDeviceTexture();
    // The caller has checked that the first image lies inside m_Data.
    void BlitFirstImage(int32_t width, int32_t height, TextureFormat format, ImageReference& destination,
                        int32_t blitMode) const;

    dynamic_array<uint8_t> m_Data;
    bool m_IsUploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
};
