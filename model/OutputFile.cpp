#include "model/OutputFile.h"

#include "model/FileException.h"

#include <QFileInfo>

#include <cerrno>

OutputFile::OutputFile(const QString& path) : m_strPath(path)
{
}

QIODevice& OutputFile::Open()
{
    const QFileInfo info(m_strPath);
    if (info.isDir())
        throw FileException(FileException::accessDenied, m_strPath);
    m_bInPlace = info.exists() && !info.isFile();
    QFileDevice& device = m_bInPlace ? static_cast<QFileDevice&>(m_file) : m_saveFile;
    if (m_bInPlace)
        m_file.setFileName(m_strPath);
    else
        m_saveFile.setFileName(m_strPath);
    errno = 0;
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int err = errno;
        if (err != 0)
            throw FileException::FromOpenErrno(err, m_strPath);
        throw FileException(FileException::CauseFromDevice(device.error(), 0), m_strPath);
    }
    return device;
}

void OutputFile::Commit()
{
    errno = 0;
    if (m_bInPlace) {
        m_file.close();
        return;
    }
    if (!m_saveFile.commit()) {
        const int err = errno;
        throw FileException(FileException::CauseFromDevice(m_saveFile.error(), err), m_strPath);
    }
}
