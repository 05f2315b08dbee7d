/*
 * Turns the kind of a read failure into fixed English text; generic and unlisted values share the
 * last message.
 */
#include "model/ArchiveException.h"

const char* ArchiveException::what() const noexcept
{
    switch (m_kind) {
    case endOfFile:
        return "collection file ends early";
    case tooDeep:
        return "chapters nested too deeply";
    case memory:
        return "record too large";
    case generic:
        break;
    }
    return "malformed collection file";
}
