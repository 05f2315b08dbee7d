#pragma once

#include <QtGlobal>

// How much more memory this process can be given right now: what the machine
// has available (including free swap), bounded by the process's own limits
// and its control group's. Reading a collection stops before it needs more.
class MemoryBudget
{
public:
    // Bytes, or -1 when nothing could be learnt.
    static qint64 Available();
};
