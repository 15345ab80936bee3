#pragma once

#include "Game/Items/StorageContainer.h"

// A container that only opens: it keeps the contents it was given, and saves them even before it was
// ever opened.

namespace Marrowtide
{
class SimpleOpenable : public StorageContainer
{
    PLIMO_CLASS(SimpleOpenable, StorageContainer)
public:
    void Open() override;
    // The item texts with their counts, so that they survive Load; written also when never opened and
    // empty.
    bool Save() override;

private:
    void Start();
};
} // namespace Marrowtide
