/*
 * Registers itself and loads its saved contents at start, opened or not, then shows the open look
 * if the slot's flag is set; opening sets that flag once but announces every time.
 */
#include "Game/Items/SimpleOpenable.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void SimpleOpenable::Start()
{
    Register(Ref<System::Object>(this));
    Load();
    if (IsOpened())
        ShowOpen(true);
}

void SimpleOpenable::Open()
{
    if (!IsOpened())
    {
        SetOpened(1);
        ShowOpen(true);
    }
    AnnounceOpened();
}

bool SimpleOpenable::Save()
{
    // The base Save would return early for an unopened, empty container and leave an older list
    // under the key.
    return WriteContents();
}
} // namespace Marrowtide

using Marrowtide::SimpleOpenable;
PLIMO_DESCRIBE(SimpleOpenable, kMarrowtideImage, "", "SimpleOpenable")
{
    d.Method("Start", &SimpleOpenable::Start);
    d.Method("Open", &SimpleOpenable::Open);
    d.Method("Save", &SimpleOpenable::Save);
}
