/*
 * Reads a drawn PDF with qpdf, adds bookmarks, links and document information to its objects in
 * memory, and writes the result to a device. One list of entries feeds both AddOutline, which
 * turns the depths into a tree, and AddLinks, which puts a clickable box on the contents pages.
 * Both use Sheets to find a page and to turn distances from the top into PDF's distances from the
 * bottom. DevicePipeline carries qpdf's output to the device and turns a failed write into a
 * FileException.
 */
#include "recipeview/PdfOutline.h"

#include "storage/FileException.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>

// This code holds no qpdf PointerHolder; the header need not warn of them.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>

namespace {

// qpdf's output into a device, a megabyte at a time.
class DevicePipeline : public Pipeline
{
public:
    explicit DevicePipeline(QIODevice& device) : Pipeline("device", nullptr), m_device(device) {}

    void write(unsigned char const* data, size_t len) override
    {
        m_bytes.append(reinterpret_cast<const char*>(data), qsizetype(len));
        if (m_bytes.size() >= (qsizetype(1) << 20))
            Flush();
    }
    // Sends what is left below the megabyte mark; without this call the tail of the file would
    // stay in m_bytes.
    void finish() override { Flush(); }

private:
    void Flush()
    {
        if (m_bytes.isEmpty())
            return;
        // Cleared first, so that a value left by an earlier call is not reported as the cause of
        // this failure.
        errno = 0;
        // A short write counts as a failure too, since the rest of the batch would be lost.
        if (m_device.write(m_bytes) != m_bytes.size()) {
            const int error = errno;
            // Only a file device has a file error and a name; any other device is reported as a
            // plain write error with an empty name.
            const auto* file = qobject_cast<const QFileDevice*>(&m_device);
            throw FileException(FileException::CauseFromDevice(file ? file->error() : QFileDevice::WriteError, error),
                                file ? file->fileName() : QString());
        }
        m_bytes.clear();
    }

    QIODevice& m_device;
    QByteArray m_bytes;
};

QPDFObjectHandle Text(const QString& text)
{
    return QPDFObjectHandle::newUnicodeString(text.toStdString());
}

struct Sheets {
    std::vector<QPDFObjectHandle> pages;

    // The caller checks that sheet is in range. The fourth number of the box is its top edge,
    // which is the height when the box starts at 0; a page without such a box counts as 842 points
    // high.
    qreal Height(int sheet) const
    {
        QPDFObjectHandle page = pages[size_t(sheet)];
        QPDFObjectHandle box = page.getKey("/MediaBox");
        return box.isArray() && box.getArrayNItems() == 4 ? box.getArrayItem(3).getNumericValue() : 842;
    }
    // The sheet with its top at top points from the sheet's top.
    QPDFObjectHandle Destination(int sheet, qreal top) const
    {
        // On a sheet 842 points high, a top of 180 becomes 662. The nulls leave the viewer's
        // horizontal position and zoom as they are.
        return QPDFObjectHandle::newArray({pages[size_t(sheet)], QPDFObjectHandle::newName("/XYZ"),
                                           QPDFObjectHandle::newNull(),
                                           QPDFObjectHandle::newReal(Height(sheet) - top, 2),
                                           QPDFObjectHandle::newNull()});
    }
};

// One outline item being built. Children are indexes into the node vector, which stay valid while
// it grows, as pointers would not.
struct Node {
    QPDFObjectHandle item;
    std::vector<size_t> children;
};

// Works in two passes: the first creates the items and finds their parents, the second links
// siblings and sets the counts, which need the complete lists of children. Node 0 is the outline's
// root.
void AddOutline(QPDF& pdf, const Sheets& sheets, const std::vector<PdfOutline::Entry>& entries)
{
    std::vector<Node> nodes(1);
    nodes[0].item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    nodes[0].item.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    // The open entries, each with its depth and the node that takes what
    // nests under it.
    std::vector<std::pair<int, size_t>> open{{-1, 0}};
    for (const PdfOutline::Entry& entry : entries) {
        if (entry.sheet < 0 || size_t(entry.sheet) >= sheets.pages.size())
            continue;
        // Closes entries as deep as this one or deeper. After depths 0, 1, 2, another 1 closes the
        // 2 and the 1 and goes under the 0. The first element, at depth -1, always remains, so
        // there is always a parent.
        while (open.size() > 1 && open.back().first >= entry.depth)
            open.pop_back();
        const size_t parent = open.back().second;
        if (!entry.bookmark) {
            // The entry is opened with its parent's node in place of its own. A heading at depth 1
            // under a book at depth 0 thus passes recipes at depth 2 on to the book.
            open.emplace_back(entry.depth, parent);
            continue;
        }
        Node node;
        node.item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        node.item.replaceKey("/Title", Text(entry.title));
        node.item.replaceKey("/Dest", sheets.Destination(entry.sheet, entry.top));
        nodes.push_back(node);
        nodes[parent].children.push_back(nodes.size() - 1);
        open.emplace_back(entry.depth, nodes.size() - 1);
    }
    // The top entries show their children; deeper ones open on a click.
    qint64 shown = 0;
    // A parent is added before its children, so an item's /Parent is already set when the loop
    // reaches it; the test for top entries below relies on this.
    for (size_t n = 0; n < nodes.size(); ++n) {
        const std::vector<size_t>& children = nodes[n].children;
        if (children.empty())
            continue;
        QPDFObjectHandle& item = nodes[n].item;
        item.replaceKey("/First", nodes[children.front()].item);
        item.replaceKey("/Last", nodes[children.back()].item);
        for (size_t c = 0; c < children.size(); ++c) {
            QPDFObjectHandle& child = nodes[children[c]].item;
            child.replaceKey("/Parent", item);
            if (c > 0)
                child.replaceKey("/Prev", nodes[children[c - 1]].item);
            if (c + 1 < children.size())
                child.replaceKey("/Next", nodes[children[c + 1]].item);
        }
        const qint64 count = qint64(children.size());
        if (n == 0) {
            shown += count;
        } else if (item.getKey("/Parent").isSameObjectAs(nodes[0].item)) {
            item.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
            shown += count;
        } else {
            // A negative count marks an item as closed. Its children are left out of shown: two
            // books with 3 and 4 chapters give 2 + 3 + 4 = 9, however many recipes lie deeper.
            item.replaceKey("/Count", QPDFObjectHandle::newInteger(-count));
        }
    }
    // With no bookmarks the catalog is left alone, so viewers are not asked to open an empty
    // outline panel.
    if (nodes[0].children.empty())
        return;
    nodes[0].item.replaceKey("/Count", QPDFObjectHandle::newInteger(shown));
    QPDFObjectHandle root = pdf.getRoot();
    root.replaceKey("/Outlines", nodes[0].item);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

void AddLinks(QPDF& pdf, const Sheets& sheets, const std::vector<PdfOutline::Entry>& entries)
{
    for (const PdfOutline::Entry& entry : entries) {
        // A link needs both ends: the contents page that carries it and the page it leads to. The
        // default linkSheet of -1 is skipped here.
        if (entry.linkSheet < 0 || size_t(entry.linkSheet) >= sheets.pages.size() || entry.sheet < 0
            || size_t(entry.sheet) >= sheets.pages.size())
            continue;
        const qreal height = sheets.Height(entry.linkSheet);
        const QRectF& box = entry.linkBox;
        QPDFObjectHandle link = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        link.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        link.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        // The order is left, bottom, right, top, measured from the sheet's lower edge. A line from
        // 100 to 114 points down a sheet 842 high spans 728 to 742.
        link.replaceKey("/Rect", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(box.left(), 2),
                                                              QPDFObjectHandle::newReal(height - box.bottom(), 2),
                                                              QPDFObjectHandle::newReal(box.right(), 2),
                                                              QPDFObjectHandle::newReal(height - box.top(), 2)}));
        // A border width of 0 keeps viewers from drawing a frame around the line.
        link.replaceKey("/Border", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0),
                                                                QPDFObjectHandle::newInteger(0),
                                                                QPDFObjectHandle::newInteger(0)}));
        link.replaceKey("/Dest", sheets.Destination(entry.sheet, entry.top));
        QPDFObjectHandle page = sheets.pages[size_t(entry.linkSheet)];
        QPDFObjectHandle annots = page.getKey("/Annots");
        // The first link on a page creates its array; later ones, and annotations already there,
        // share it.
        if (!annots.isArray()) {
            annots = QPDFObjectHandle::newArray();
            page.replaceKey("/Annots", annots);
        }
        annots.appendItem(link);
    }
}

} // namespace

void PdfOutline::Write(const QString& path, QIODevice& out, const std::vector<Entry>& entries, const QString& title,
                       const QString& author)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(path).constData());
    // The pages come in document order, so an entry's sheet number is an index into them.
    Sheets sheets{pdf.getAllPages()};
    AddOutline(pdf, sheets, entries);
    AddLinks(pdf, sheets, entries);

    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // An existing dictionary is kept, so the entries the PDF writer put there survive beside the
    // new title and author.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Title", Text(title));
    if (!author.isEmpty())
        info.replaceKey("/Author", Text(author));

    // Declared before the writer, which keeps a pointer to it. The file at path must also stay in
    // place until write returns, as qpdf still fetches page data from it while writing.
    DevicePipeline pipe(out);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&pipe);
    writer.write();
}
