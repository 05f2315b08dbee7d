#include "ui/FileDialogSetup.h"

#include "ui/FileKindIconProvider.h"
#include "ui/FileListProxy.h"

#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

// Widens the dialog, when it first shows and its parts have their sizes, by
// what its list in details lacks for all of its columns, as far as the
// screen allows.
class FitColumnsOnShow : public QObject
{
public:
    FitColumnsOnShow(QFileDialog& dialog, QTreeView& details)
        : QObject(&dialog), m_dialog(dialog), m_details(details)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            m_dialog.removeEventFilter(this);
            Fit();
            deleteLater();
        }
        return false;
    }

private:
    void Fit()
    {
        const QHeaderView* header = m_details.header();
        int columns = 0;
        for (int column = 0; column < header->count(); ++column)
            if (!header->isSectionHidden(column))
                columns += header->sectionSize(column);
        // The list in details shares its place with the plain list, which
        // may be the one shown.
        const QWidget* place = m_details.parentWidget() ? m_details.parentWidget()->parentWidget() : nullptr;
        const int room = (place ? place->width() : m_details.width()) - 2 * m_details.frameWidth();
        const int missing = columns + m_details.verticalScrollBar()->sizeHint().width() - room;
        if (missing <= 0)
            return;
        const QScreen* screen = m_dialog.screen();
        const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : m_dialog.width() + missing;
        const int width = std::max(m_dialog.width(), std::min(m_dialog.width() + missing, widest));
        m_dialog.resize(width, m_dialog.height());
    }

    QFileDialog& m_dialog;
    QTreeView& m_details;
};

} // namespace

void FileDialogSetup::Apply(QFileDialog& dialog)
{
    // One provider for all dialogs; a dialog does not own the one it is given.
    static FileKindIconProvider provider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&provider);
    // The dialog owns its list's proxy.
    dialog.setProxyModel(new FileListProxy(&dialog));
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return;
    // Wide enough for the Russian times and sizes, however narrow the columns
    // were left last time.
    QHeaderView* header = details->header();
    const QFontMetrics metrics = details->fontMetrics();
    // Room for the cell's margins and the header's sort mark.
    const int padding = metrics.horizontalAdvance(QStringLiteral("MMM"));
    const auto widen = [&](int column, const QString& widest) {
        const int title =
            header->fontMetrics().horizontalAdvance(header->model()->headerData(column, Qt::Horizontal).toString());
        const int wanted = std::max(metrics.horizontalAdvance(widest), title) + padding;
        if (header->sectionSize(column) < wanted)
            header->resizeSection(column, wanted);
    };
    widen(FileListProxy::kSize, FileListProxy::WidestSize(metrics));
    widen(FileListProxy::kModified, FileListProxy::WidestTime(metrics));
    new FitColumnsOnShow(dialog, *details);
}

QStringList FileDialogSetup::ChoosePictures(QWidget* parent, const QString& title, const QString& kind, bool several)
{
    QFileDialog dialog(parent, title);
    Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters({kind + QStringLiteral(" (*.jpg *.jpeg *.png *.webp *.JPG *.JPEG *.PNG *.WEBP)"),
                           QStringLiteral("Все файлы (*)")});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
