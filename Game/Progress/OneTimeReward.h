#pragma once

#include "Game/Progress/PersistentFlags.h"

#include <cstdint>

// A standing reward given once: granting marks its key, and the progress code asks that key whether it
// is still due.

namespace Marrowtide
{
class SaveData;

class OneTimeReward : public PersistentFlags
{
    PLIMO_CLASS(OneTimeReward, PersistentFlags)
public:
    void Grant(brenic::Ref<SaveData> saveData);

    int32_t amount;
};
} // namespace Marrowtide
