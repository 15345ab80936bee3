#pragma once

#include "Platform/Brenic/ClassRecord.h"

// The image of the engine's managed interface.
extern const brenic::ImageRecord kPlimoEngineImage;
