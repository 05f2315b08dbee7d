#pragma once

#include <QtGlobal>

// A selection in a text field: first and end character positions.
struct CHARRANGE {
    qint32 cpMin = 0;
    qint32 cpMax = 0;
    bool operator==(const CHARRANGE& o) const { return cpMin == o.cpMin && cpMax == o.cpMax; }
    bool operator!=(const CHARRANGE& o) const { return !(*this == o); }
};
