/*
 * Maps the kind an ArchiveException carries to a fixed English message; generic and any value
 * without its own case end as malformed.
 */
#include "storage/ArchiveException.h"

const char* ArchiveException::what() const noexcept
{
    switch (m_kind) {
    case endOfFile:
        return "collection file ends early";
    case notACollection:
        return "not a collection file";
    case memory:
        return "collection too large for the memory available";
    case cancelled:
        return "cancelled";
    case generic:
        break;
    }
    return "malformed collection file";
}
