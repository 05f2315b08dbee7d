/*
 * Passes reads through to another device, asking the hook before each one whether to go on; the
 * caller opens the source itself.
 */
#include "document/ReadProgressDevice.h"

ReadProgressDevice::ReadProgressDevice(QIODevice& source, ProgressHook hook, qint64 offset, qint64 total)
    : m_source(source), m_hook(std::move(hook)), m_nOffset(offset), m_nTotal(total)
{
}

bool ReadProgressDevice::open(OpenMode mode)
{
    // The source buffers already.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool ReadProgressDevice::seek(qint64 pos)
{
    return m_source.seek(pos) && QIODevice::seek(pos);
}

qint64 ReadProgressDevice::readData(char* data, qint64 maxSize)
{
    // Once refused, the hook is not asked again and later reads fail too. With offset 300 and the
    // source at 100, it hears 400.
    if (m_bCancelled || (m_hook && !m_hook(m_nOffset + m_source.pos(), m_nTotal))) {
        m_bCancelled = true;
        setErrorString(QStringLiteral("cancelled"));
        return -1;
    }
    return m_source.read(data, maxSize);
}
