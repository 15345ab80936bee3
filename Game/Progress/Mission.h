#pragma once

#include "Game/World/WorldObject.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The run's task: the key items it hides in the world, and its opening and closing.

namespace Marrowtide
{
class Item;

class Mission : public WorldObject
{
    PLIMO_CLASS(Mission, WorldObject)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    // The opening (closing false) or the closing, faded in or not. Either lasts its seconds; once a
    // completed run's has played, play resumes (exploration), which ends the run.
    virtual void PlayTransition(bool closing, bool fade);
    void EndTransition();

    brenic::Ref<ItemList> keyItems;
    float transitionSeconds;
};

// What a run must clear: ready once set up, cleared when none of its member units lives.
class Objective : public GameBehaviour
{
    PLIMO_CLASS(Objective, GameBehaviour)
public:
    using MemberList = System::Collections::Generic::List<brenic::Ref<PlimoEngine::Object>>;

    bool ready;
    brenic::Ref<MemberList> members;
};
} // namespace Marrowtide
