/*
 * Turns the kit's pictures into Texture2D objects and hands them out as managed wrappers, with a
 * cleared placeholder where there is no photo. Both kinds are made by NewTexture and wrapped by
 * Wrap, and the local player's picture is remembered apart from them as an atomic instance ID.
 */
#include "Runtime/Mono/GameCenter/GameCenterImages.h"

#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Textures/ImageDecoding/LoadImageIntoTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <atomic>

namespace
{
std::atomic<int32_t> s_LocalPlayerImage{0};

Texture2D* NewTexture(int32_t width, int32_t height)
{
    // A picture without a positive size gives no texture, which Wrap passes on as a null wrapper.
    if (width <= 0 || height <= 0)
        return nullptr;
    Texture2D* texture = static_cast<Texture2D*>(
        Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemBaseObject));
    if (texture == nullptr)
        return nullptr;
    texture->ResetDefaults();
    // The storage comes cleared: transparent black.
    if (!texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1, 0))
    {
        // The object already exists at this point, so a failed allocation of its storage has to
        // destroy it.
        Object::DestroyAndFree(texture);
        return nullptr;
    }
    texture->PostLoad(kPostLoadCloned);
    return texture;
}

ScriptingObjectPtr Wrap(Texture2D* texture)
{
    return texture != nullptr ? Scripting::GetOrCreateScriptingWrapper(texture) : nullptr;
}
} // namespace

ScriptingObjectPtr CreatePlaceholderUserImage()
{
    return Wrap(NewTexture(kGameCenterPlaceholderSize, kGameCenterPlaceholderSize));
}

ScriptingObjectPtr TextureFromImage(const gamekit::Image& image)
{
    Texture2D* texture = NewTexture(image.width, image.height);
    // With no PNG bytes the texture keeps its cleared pixels at the image's own size.
    if (texture != nullptr && !image.png.empty())
        LoadImageIntoTexture(*texture, reinterpret_cast<const uint8_t*>(image.png.data()), image.png.size(),
                             false, false);
    return Wrap(texture);
}

ScriptingObjectPtr TextureFromPhotoResult(const gamekit::Image* photo, const gamekit::Error*)
{
    return photo != nullptr ? TextureFromImage(*photo) : CreatePlaceholderUserImage();
}

void SetLocalPlayerImage(ScriptingObjectPtr texture)
{
    Object* object = texture != nullptr ? Scripting::GetCachedNativePointer(texture) : nullptr;
    // 0 stands for no picture, so passing null, or a wrapper without a native object, clears the
    // stored one.
    s_LocalPlayerImage.store(object != nullptr ? object->GetInstanceID() : 0, std::memory_order_release);
}

ScriptingObjectPtr GetLocalPlayerImage()
{
    const int32_t id = s_LocalPlayerImage.load(std::memory_order_acquire);
    // The ID is looked up anew on each call, so a destroyed texture gives null instead of a stale
    // pointer.
    Object* stored = id != 0 ? Object::IDToPointer(id) : nullptr;
    return stored != nullptr ? Scripting::GetOrCreateScriptingWrapper(stored) : nullptr;
}
