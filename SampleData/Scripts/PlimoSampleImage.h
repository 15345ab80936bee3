#pragma once

#include "Platform/Brenic/ClassRecord.h"

// "PlimoSample.dll": the engine sample's own scripts, linked into every player, Release included, since
// the shipped sample names them. Each script class sits in a source of its own in this folder.
extern const brenic::ImageRecord kPlimoSampleImage;
