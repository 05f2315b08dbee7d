/*
 * Copies a range of the buffer out whole or refuses it, comparing by subtraction so that nothing
 * overflows.
 */
#include "storage/BufferByteSource.h"

#include <cstring>

bool BufferByteSource::ReadAt(qint64 offset, char* data, qint64 size) const
{
    if (offset < 0 || size < 0 || offset > Size() || size > Size() - offset)
        return false;
    if (size > 0)
        std::memcpy(data, m_data.constData() + m_nFrom + offset, size_t(size));
    return true;
}
