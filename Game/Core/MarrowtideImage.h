#pragma once

#include "Platform/Brenic/ClassRecord.h"

// The game's image. Its classes sit in the empty managed namespace.
extern const brenic::ImageRecord kMarrowtideImage;
