/*
 * Finds pictures in mime data and hands them to PictureImport, which checks and stores them.
 * MayHold is the cheap test by formats and addresses; Read does the work, trying local files
 * first, then encoded bytes, then a decoded image. CopyOfDrop makes data that Read can take after
 * the drop has ended.
 */
#include "ui/PictureMime.h"

#include "ui/PictureImport.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

// The bytes of these types are taken as they are, best first.
const char* const kTypes[] = {"image/jpeg", "image/png", "image/webp"};

} // namespace

namespace PictureMime {

bool MayHold(const QMimeData& data, bool byFormatsOnly)
{
    if (data.hasImage())
        return true;
    for (const char* type : kTypes)
        if (data.hasFormat(QString::fromLatin1(type)))
            return true;
    // A web link or a folder also passes here, so true does not promise that Read returns a
    // picture.
    if (byFormatsOnly)
        return data.hasUrls();
    const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            return true;
    return false;
}

std::vector<RcpPicture> Read(const QMimeData& data, bool shrink, QStringList* errors)
{
    std::vector<RcpPicture> pictures;
    QString error;
    const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    bool files = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        // Set before the folder check and the import, so even a folder or a failed file keeps the
        // other forms of the same data from being tried.
        files = true;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            continue;
        if (std::optional<RcpPicture> picture = PictureImport::FromFile(path, shrink, &error))
            pictures.push_back(std::move(*picture));
        else if (errors)
            *errors << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error);
    }
    if (files)
        return pictures;
    for (const char* type : kTypes) {
        const QString format = QString::fromLatin1(type);
        if (!data.hasFormat(format))
            continue;
        // Bytes that fail are passed over in silence, since a later type or the decoded image may
        // still succeed. The first success ends the search, as the other formats are taken to show
        // the same picture.
        if (std::optional<RcpPicture> picture = PictureImport::FromBytes(data.data(format), shrink, &error)) {
            pictures.push_back(std::move(*picture));
            return pictures;
        }
    }
    if (data.hasImage()) {
        if (std::optional<RcpPicture> picture
            = PictureImport::FromImage(qvariant_cast<QImage>(data.imageData()), shrink, &error))
            pictures.push_back(std::move(*picture));
        else if (errors)
            *errors << error;
    }
    return pictures;
}

std::shared_ptr<QMimeData> CopyOfDrop(const QMimeData& data)
{
    auto copy = std::make_shared<QMimeData>();
    for (const QString& format : data.formats())
        copy->setData(format, data.data(format));
    // The toolkit holds an image as a variant, not as bytes, so it is set separately for hasImage
    // and imageData to work on the copy.
    if (data.hasImage())
        copy->setImageData(data.imageData());
    return copy;
}

} // namespace PictureMime
