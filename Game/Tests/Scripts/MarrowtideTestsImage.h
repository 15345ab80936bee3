#pragma once

#include "Platform/Brenic/ClassRecord.h"

// "MarrowtideTests.dll": scripts that only the game's test bundles name, which set up and observe the game
// in the real player. Each script class sits in a source of its own in this folder.
extern const brenic::ImageRecord kMarrowtideTestsImage;
