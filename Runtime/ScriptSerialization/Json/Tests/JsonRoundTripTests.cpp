#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/ScriptSerialization/Json/Tests/JsonTestSupport.h"

#include <gtest/gtest.h>

TEST(JsonRoundTrip, Placeholder)
{
    JsonSample sample = MakeJsonSample();
    JsonWriteTransfer writer;
    sample.Transfer(writer);
    core::string text;
    writer.WriteText(text);
    JsonReadTransfer reader(text.c_str());
    JsonSample read;
    read.Transfer(reader);
    EXPECT_EQ(read.intValue, sample.intValue);
}
