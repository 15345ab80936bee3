#pragma once

#include "Platform/Brenic/ClassRecord.h"

// The describe blocks of every class the program holds (or one image's): their fields must cover what
// each class adds, so that the collector and the serializers see every field, and raw construction
// into zeroed memory must leave every field zero. Reports through gtest; returns how many were checked.
namespace BrenicTesting
{
int ExpectClassLayoutsDescribed(const brenic::ImageRecord* onlyImage = nullptr);
}
