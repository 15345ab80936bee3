#pragma once

// Installs a service entry unless one is there already (tests and other subsystems fill theirs first).
template <typename Function>
void FillIfEmpty(Function*& entry, Function* function)
{
    if (entry == nullptr)
        entry = function;
}
