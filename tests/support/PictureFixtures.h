#pragma once

#include "model/RcpPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <atomic>
#include <cstring>
#include <memory>

// Pictures for the tests: images of one colour as a file holds them, and
// bytes that count how often they are read, as a collection file's pictures
// would be.
namespace PictureFixtures {

inline QByteArray Solid(int width, int height, QColor color, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline RcpPicture SolidPicture(int width, int height, QColor color, const QString& caption = QString())
{
    return RcpPicture::FromBytes(QStringLiteral("image/png"), Solid(width, height, color), caption);
}

class CountingSource : public RcpByteSource
{
public:
    explicit CountingSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 Size() const override { return m_bytes.size(); }
    bool ReadAt(qint64 offset, char* data, qint64 size) const override
    {
        ++reads;
        if (offset < 0 || size < 0 || offset + size > m_bytes.size())
            return false;
        std::memcpy(data, m_bytes.constData() + offset, size_t(size));
        return true;
    }
    const QByteArray& Bytes() const { return m_bytes; }

    mutable std::atomic<int> reads{0};

private:
    QByteArray m_bytes;
};

// A picture whose bytes are all of source, read from it when wanted.
inline RcpPicture InSource(const std::shared_ptr<CountingSource>& source, const QString& type = "image/png")
{
    const quint32 crc = RcpPicture::FromBytes(QString(), source->Bytes()).Crc();
    return RcpPicture::InSource(type, source, 0, source->Size(), crc);
}

} // namespace PictureFixtures
