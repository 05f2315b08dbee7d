#include "ui/PictureCache.h"

#include "model/RcpPicture.h"

#include <QBuffer>
#include <QImageReader>

PictureCache& PictureCache::Instance()
{
    static PictureCache cache;
    return cache;
}

PictureCache::PictureCache(qint64 budgetBytes) : m_images(int(qMax<qint64>(1, budgetBytes / 1024)))
{
}

QString PictureCache::KeyOf(const RcpPicture& picture)
{
    // The place alone could be taken again by other bytes once these are
    // freed; with their size and CRC it names these bytes.
    const void* where = picture.IsInSource() ? static_cast<const void*>(picture.Source().get())
                                             : static_cast<const void*>(picture.BytesInMemory().constData());
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(picture.IsInSource() ? u'f' : u'm')
        .arg(quintptr(where), 0, 16)
        .arg(picture.Offset())
        .arg(picture.Size())
        .arg(picture.Crc(), 0, 16);
}

QImage PictureCache::Image(const RcpPicture& picture)
{
    if (picture.Size() <= 0)
        return QImage();
    const QString key = KeyOf(picture);
    if (const QImage* kept = m_images.object(key))
        return *kept;

    QBuffer buffer;
    buffer.setData(picture.Bytes());
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Decoded no larger than it is ever shown: JPEG then costs a fraction.
    if (size.isValid() && qMax(size.width(), size.height()) > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) {
        // Not tried again at every showing.
        m_images.insert(key, new QImage, 1);
        return image;
    }
    // An image the reader turned may still be larger on its other side.
    if (qMax(image.width(), image.height()) > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int cost = int(qMax<qint64>(1, image.sizeInBytes() / 1024));
    if (cost <= m_images.maxCost())
        m_images.insert(key, new QImage(image), cost);
    return image;
}
