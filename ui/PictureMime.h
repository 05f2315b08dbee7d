#pragma once

#include "model/RcpPicture.h"

#include <QStringList>

#include <memory>
#include <vector>

class QMimeData;

// The pictures a drop or the clipboard brings: image files named by their
// addresses (local files only), the bytes of an image type, or an image the
// toolkit holds. Each comes in through PictureImport.
namespace PictureMime {

// True when the data may hold a picture, without reading any file; with
// byFormatsOnly not even the addresses it names (for a quick look at the
// clipboard).
bool MayHold(const QMimeData& data, bool byFormatsOnly = false);

// The pictures; what could not be taken is told in errors, one line each.
std::vector<RcpPicture> Read(const QMimeData& data, bool shrink, QStringList* errors = nullptr);

// A copy of what a drop brings, to be read once the drop is over: a message
// shown inside it would hold the program the drag came from.
std::shared_ptr<QMimeData> CopyOfDrop(const QMimeData& data);

} // namespace PictureMime
