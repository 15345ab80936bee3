#pragma once

#include "Platform/Brenic/ClassRecord.h"

// "PlimoPlayerTests.dll": scripts that only test bundles name, which observe and drive the real player.
// Each script class sits in a source of its own in this folder.
extern const brenic::ImageRecord kPlimoPlayerTestsImage;
