/*
 * Checks that the name lookup returns the table's text for built-in labels and falls back to
 * "Custom" for kMemLabelCount itself and for the larger sample 648, so reports always have a
 * printable name.
 */
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryLabels, ReportNamesFollowTheLabelTable)
{
    const struct
    {
        MemLabelIdentifier label;
        const char* name;
    } cases[] = {
        {kMemTempLabels, "TempLabels"},         {kMemTempAlloc, "TempAlloc"}, {kMemNewDelete, "NewDelete"},
        {kMemBaseObject, "BaseObject"},         {kMemString, "String"},       {kMemBootstrap, "Bootstrap"},
        {kMemAssetReference, "AssetReference"}, {kMemLabelCount, "Custom"},   {648, "Custom"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetMemLabelName(c.label), c.name) << c.label;
}
