#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"

const brenic::ImageRecord kPlimoEngineImage = {"PlimoEngine.dll"};
