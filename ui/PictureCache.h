#pragma once

#include <QCache>
#include <QImage>
#include <QSize>
#include <QString>

class RcpPicture;

// Pictures decoded for the panes and the printed pages. A picture is read
// and decoded only when something shows it, at most kMaxSide pixels on its
// longer side, and kept while the decoded pictures together stay within the
// budget, the one used longest ago going first. A picture is known by where
// its bytes are (its file and place there, or its bytes in memory), so
// copies of a recipe in other windows share one decoded image.
class PictureCache
{
public:
    static constexpr int kMaxSide = 1280;
    static constexpr qint64 kDefaultBudget = 48 * 1024 * 1024;

    // The one cache the windows share.
    static PictureCache& Instance();

    explicit PictureCache(qint64 budgetBytes = kDefaultBudget);

    // The decoded picture; a null image when its bytes cannot be had or are
    // no picture.
    QImage Image(const RcpPicture& picture);

private:
    static QString KeyOf(const RcpPicture& picture);

    // Costs in KB, so that the budget of a large cache fits the cache's int.
    QCache<QString, QImage> m_images;
};
