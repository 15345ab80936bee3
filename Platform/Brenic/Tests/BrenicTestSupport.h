#pragma once

#include "Platform/Brenic/ClassRecord.h"

// The image of the runtime's test classes, and the runtime started once for the test program.
extern const brenic::ImageRecord kBrenicTestImage;
