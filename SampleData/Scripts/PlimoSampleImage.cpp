/*
 * Defines the one image record that script descriptions such as LoopWalker's name.
 */
#include "SampleData/Scripts/PlimoSampleImage.h"

const brenic::ImageRecord kPlimoSampleImage = {"PlimoSample.dll"};
