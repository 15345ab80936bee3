#include "Managed/PlimoEngine/U2D/SpriteAtlasManager.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::U2D::SpriteAtlasManager, kPlimoEngineImage, "PlimoEngine.U2D",
               "SpriteAtlasManager")
{
    d.Method("RequestAtlas", &PlimoEngine::U2D::SpriteAtlasManager::RequestAtlas);
}
