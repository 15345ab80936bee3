#pragma once

#include "Game/Interface/LocalizedTable.h"
#include "Managed/PlimoEngine/Core/GameObject.h"

#include <initializer_list>
#include <utility>

// A scene's text-table front whose table holds the given lines, for cases that read the words a line
// takes (its format above all); it leaves the scene without a front again.

class SceneLines
{
public:
    explicit SceneLines(std::initializer_list<std::pair<const char*, const char*>> lines);
    ~SceneLines();
    SceneLines(const SceneLines&) = delete;
    SceneLines& operator=(const SceneLines&) = delete;

private:
    brenic::Ref<PlimoEngine::GameObject> owner;
    brenic::Ref<Marrowtide::LocalizedTable> front;
};
