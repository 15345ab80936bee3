// The resampling library, compiled once here so that its scratch memory comes from the temporary label.
#include "Runtime/Core/Memory/MemoryManager.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_MALLOC(size, context) ((void)(context), AllocateWithLabel((size), 16, kMemTempAlloc))
#define STBIR_FREE(ptr, context) ((void)(context), FreeWithLabel((ptr), kMemTempAlloc))
#include <stb/stb_image_resize.h>
