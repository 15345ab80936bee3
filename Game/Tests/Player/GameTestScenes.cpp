#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>

namespace
{
std::string Written(const rapidjson::Document& document)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

rapidjson::Value* FieldOf(rapidjson::Value& object, const char* name)
{
    for (rapidjson::Value& field : object["fields"].GetArray())
        if (field["name"] == name)
            return &field;
    return nullptr;
}
std::string WithObjects(rapidjson::Document& level, const char* testObjects)
{
    rapidjson::Value& objects = level["objects"];
    rapidjson::Document rig(&level.GetAllocator());
    rig.Parse(testObjects);
    EXPECT_FALSE(rig.HasParseError());
    for (rapidjson::Value& object : rig.GetArray())
        objects.PushBack(rapidjson::Value(object, level.GetAllocator()), level.GetAllocator());
    return Written(level);
}
} // namespace

std::vector<uint8_t> GameSceneWith(const char* testObjects, const std::vector<ScriptSwap>& swaps)
{
    rapidjson::Document level;
    level.Parse(ReadText(fs::path(PLIMO_GAME_DESCRIPTIONS) / "level0.json").c_str());
    EXPECT_FALSE(level.HasParseError());
    rapidjson::Value& objects = level["objects"];
    for (const ScriptSwap& swap : swaps)
    {
        bool found = false;
        for (rapidjson::Value& object : objects.GetArray())
        {
            if (object["localIdentifier"].GetInt() != swap.behaviour)
                continue;
            rapidjson::Value* script = FieldOf(object, "m_Script");
            EXPECT_NE(script, nullptr);
            (*script)["value"]["pathID"].SetInt(swap.script);
            found = true;
        }
        EXPECT_TRUE(found) << "behaviour " << swap.behaviour;
    }
    return Serialize(WithObjects(level, testObjects));
}

std::vector<uint8_t> GameSceneFileWith(const char* description, const char* testObjects)
{
    rapidjson::Document level;
    level.Parse(ReadText(fs::path(PLIMO_GAME_DESCRIPTIONS) / description).c_str());
    EXPECT_FALSE(level.HasParseError()) << description;
    return Serialize(WithObjects(level, testObjects));
}

std::vector<uint8_t> ManagersWithTestScripts()
{
    const std::string game = "\"Marrowtide.dll\"";
    return Serialize(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"), game,
                              game + ", \"MarrowtideTests.dll\""));
}

std::vector<uint8_t> PacedManagersWithTestScripts(const char* step)
{
    const std::string game = "\"Marrowtide.dll\"";
    const std::string managers =
        Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"), game,
                 game + ", \"MarrowtideTests.dll\", \"PlimoPlayerTests.dll\"");
    return Serialize(Replaced(managers, "\"value\": 0.3333333", std::string("\"value\": ") + step));
}

void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line << "\n"
                                            << output;
        at = found + line.size();
    }
}

size_t CountOf(const std::string& output, const std::string& line)
{
    size_t count = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + line.size()))
        ++count;
    return count;
}

DataHome::DataHome(const fs::path& folder)
{
    if (const char* old = std::getenv("XDG_DATA_HOME"))
        m_Old = old;
    m_Had = std::getenv("XDG_DATA_HOME") != nullptr;
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

DataHome::~DataHome()
{
    if (m_Had)
        setenv("XDG_DATA_HOME", m_Old.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
