/*
 * Keeps a recipe's pictures in m_pictures and shows them in a list that is made again from that
 * vector. Buttons, clipboard and drops bring pictures to Insert, which puts them into the vector
 * and calls Fill; Move and OnRemove change the vector and call Fill too. After a Fill, row i of
 * the list is m_pictures[i], and the handlers rely on that match. Until m_bFilled is set, by the
 * first show or the first insertion, the list stays empty and Fill returns at once.
 */
#include "edit/PhotoPage.h"

#include "settings/AppSettings.h"
#include "ui/FileDialogSetup.h"
#include "ui/MessageBox.h"
#include "ui/PictureCache.h"
#include "ui/PictureImport.h"
#include "ui/PictureMime.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kIconSide = 96;

QIcon Thumbnail(const RcpPicture& picture)
{
    const QImage image = PictureCache::Instance().Image(picture);
    // A picture that yields no image still gets its row, with text alone, so rows and m_pictures
    // stay in step.
    if (image.isNull())
        return QIcon();
    // The longer side becomes 96: an image of 4000 x 3000 turns into 96 x 72, and a smaller one is
    // enlarged.
    return QIcon(QPixmap::fromImage(image.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString ItemText(const RcpPicture& picture, int row)
{
    // Line breaks and runs of blanks become single spaces, so a caption of blanks alone counts as
    // empty.
    const QString caption = picture.m_strCaption.simplified();
    // The label depends on the position: row 0 is the main photo, row 1 reads "Фото 2". A change
    // of order therefore needs the texts made again.
    const QString place = row == 0 ? QStringLiteral("Главное фото") : QStringLiteral("Фото %1").arg(row + 1);
    return caption.isEmpty() ? place : place + QStringLiteral(": ") + caption;
}

} // namespace

CPhotoPage::CPhotoPage(QWidget* parent)
    : QWidget(parent)
    , m_pList(new QListWidget(this))
    , m_pCaption(new QLineEdit(this))
    , m_pUp(new QPushButton(QStringLiteral("Выше"), this))
    , m_pDown(new QPushButton(QStringLiteral("Ниже"), this))
    , m_pRemove(new QPushButton(QStringLiteral("Удалить"), this))
{
    setWindowTitle(QStringLiteral("Фото"));
    setAcceptDrops(true);
    m_pList->setObjectName(QStringLiteral("pictures"));
    m_pList->setIconSize(QSize(kIconSide, kIconSide));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setWordWrap(true);
    m_pCaption->setObjectName(QStringLiteral("caption"));

    auto* add = new QPushButton(QStringLiteral("Добавить фото..."), this);
    add->setObjectName(QStringLiteral("addPicture"));
    auto* paste = new QPushButton(QStringLiteral("Вставить"), this);
    paste->setObjectName(QStringLiteral("pastePicture"));
    m_pUp->setObjectName(QStringLiteral("pictureUp"));
    m_pDown->setObjectName(QStringLiteral("pictureDown"));
    m_pRemove->setObjectName(QStringLiteral("removePicture"));
    connect(add, &QPushButton::clicked, this, &CPhotoPage::OnAdd);
    connect(paste, &QPushButton::clicked, this, &CPhotoPage::OnPaste);
    connect(m_pUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(m_pRemove, &QPushButton::clicked, this, &CPhotoPage::OnRemove);

    // Ctrl+V in the list pastes a picture; in the caption field, text.
    auto* pasteKey = new QAction(m_pList);
    pasteKey->setShortcut(QKeySequence::Paste);
    pasteKey->setShortcutContext(Qt::WidgetShortcut);
    connect(pasteKey, &QAction::triggered, this, &CPhotoPage::OnPaste);
    m_pList->addAction(pasteKey);
    auto* removeKey = new QAction(m_pList);
    removeKey->setShortcut(QKeySequence::Delete);
    // Delete removes a picture only while the list itself has the focus; in the caption field it
    // still deletes text.
    removeKey->setShortcutContext(Qt::WidgetShortcut);
    connect(removeKey, &QAction::triggered, this, &CPhotoPage::OnRemove);
    m_pList->addAction(removeKey);

    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        const bool valid = row >= 0 && row < int(m_pictures.size());
        // setText does not emit textEdited, so showing a caption does not write it back to
        // m_pictures.
        m_pCaption->setText(valid ? m_pictures[size_t(row)].m_strCaption : QString());
        UpdateButtons();
    });
    connect(m_pCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int row = m_pList->currentRow();
        if (row < 0 || row >= int(m_pictures.size()))
            return;
        // The vector takes the text as typed, and only this row's label is renewed; a Fill here
        // would reset the field at each keystroke.
        m_pictures[size_t(row)].m_strCaption = text;
        if (QListWidgetItem* item = m_pList->item(row))
            item->setText(ItemText(m_pictures[size_t(row)], row));
    });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, paste, m_pUp, m_pDown, m_pRemove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pList, 1);
    top->addLayout(buttons);
    auto* captionRow = new QHBoxLayout;
    auto* captionLabel = new QLabel(QStringLiteral("Подпись:"), this);
    captionLabel->setBuddy(m_pCaption);
    captionRow->addWidget(captionLabel);
    captionRow->addWidget(m_pCaption, 1);
    auto* hint = new QLabel(QStringLiteral("Первое фото показывается рядом с названием. "
                                           "Файлы с фото можно перетащить сюда."), this);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(captionRow);
    layout->addWidget(hint);
    UpdateButtons();
}

void CPhotoPage::SetPictures(std::vector<RcpPicture> pictures)
{
    m_pictures = std::move(pictures);
    // Before the first fill only the vector is replaced; showEvent makes the list from it later.
    if (m_bFilled)
        Fill(m_pictures.empty() ? -1 : 0);
}

void CPhotoPage::showEvent(QShowEvent* event)
{
    // The small images are decoded only once someone looks at the page.
    if (!m_bFilled) {
        // Must be set before the call, since Fill does nothing without it.
        m_bFilled = true;
        Fill(m_pictures.empty() ? -1 : 0);
    }
    QWidget::showEvent(event);
}

void CPhotoPage::Fill(int row)
{
    if (!m_bFilled)
        return;
    m_pList->clear();
    for (size_t i = 0; i < m_pictures.size(); ++i)
        new QListWidgetItem(Thumbnail(m_pictures[i]), ItemText(m_pictures[i], int(i)), m_pList);
    m_pList->setCurrentRow(row);
    const bool valid = row >= 0 && row < int(m_pictures.size());
    // currentRowChanged comes only when the row changes, so Fill(-1) on a list with nothing
    // selected would leave the caption and buttons stale without these two calls.
    m_pCaption->setText(valid ? m_pictures[size_t(row)].m_strCaption : QString());
    UpdateButtons();
}

void CPhotoPage::UpdateButtons()
{
    const int row = m_pList->currentRow();
    const int count = int(m_pictures.size());
    const bool valid = row >= 0 && row < count;
    // With three pictures, row 0 can only go down and row 2 only up, as 2 + 1 < 3 fails. Move
    // checks the same limits itself.
    m_pUp->setEnabled(valid && row > 0);
    m_pDown->setEnabled(valid && row + 1 < count);
    m_pRemove->setEnabled(valid);
    m_pCaption->setEnabled(valid);
}

void CPhotoPage::Insert(std::vector<RcpPicture> added, const QStringList& errors)
{
    if (!added.empty()) {
        const int current = m_pList->currentRow();
        // With row 1 of four selected, two new pictures land at 2 and 3, and Fill(2) selects the
        // first of them. With no selection they go to the end.
        const int at = current >= 0 && current < int(m_pictures.size()) ? current + 1 : int(m_pictures.size());
        m_pictures.insert(m_pictures.begin() + at, std::make_move_iterator(added.begin()),
                          std::make_move_iterator(added.end()));
        // Lets Fill work on a page not yet shown, and spares showEvent a second fill.
        m_bFilled = true;
        Fill(at);
    }
    // Reported after the insertion, so the files that could be read are already in the list behind
    // the message.
    if (!errors.isEmpty())
        AfxMessageBox(QStringLiteral("Not every file was added:\n") + errors.join(u'\n'), MB_OK | MB_ICONEXCLAMATION,
                      window());
}

void CPhotoPage::AddFiles(const QStringList& paths)
{
    std::vector<RcpPicture> added;
    QStringList errors;
    QString error;
    for (const QString& path : paths) {
        // A file that fails adds a line to errors and the loop goes on, so one bad file does not
        // stop the others.
        if (std::optional<RcpPicture> picture
            = PictureImport::FromFile(path, GetAppSettings().m_bShrinkPictures, &error))
            added.push_back(std::move(*picture));
        else
            errors << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error);
    }
    Insert(std::move(added), errors);
}

bool CPhotoPage::AddFrom(const QMimeData& data)
{
    QStringList errors;
    std::vector<RcpPicture> added = PictureMime::Read(data, GetAppSettings().m_bShrinkPictures, &errors);
    // Worked out before added is moved away. Errors count as well: Insert has then shown a
    // message, and OnPaste need not beep on top of it.
    const bool any = !added.empty() || !errors.isEmpty();
    Insert(std::move(added), errors);
    return any;
}

void CPhotoPage::OnAdd()
{
    const QStringList files =
        FileDialogSetup::ChoosePictures(window(), QStringLiteral("Добавить фото"), QStringLiteral("Фото"), true);
    if (!files.isEmpty())
        AddFiles(files);
}

void CPhotoPage::OnPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The order matters: the null test guards the dereference, and AddFrom, which does the actual
    // insertion, runs only if MayHold agrees.
    if (!data || !PictureMime::MayHold(*data) || !AddFrom(*data))
        QApplication::beep();
}

void CPhotoPage::Move(int step)
{
    const int row = m_pList->currentRow();
    const int to = row + step;
    // row needs its own test: with nothing selected, -1 + 1 gives 0, which would pass the checks
    // on to.
    if (row < 0 || to < 0 || to >= int(m_pictures.size()))
        return;
    std::swap(m_pictures[size_t(row)], m_pictures[size_t(to)]);
    // Selecting the new position keeps the moved picture current, so repeated clicks carry it
    // further.
    Fill(to);
}

void CPhotoPage::OnRemove()
{
    const int row = m_pList->currentRow();
    if (row < 0 || row >= int(m_pictures.size()))
        return;
    m_pictures.erase(m_pictures.begin() + row);
    // The next picture moves up into the selection. Removing row 2 of three selects min(2, 1) = 1;
    // removing the only one gives -1, no selection.
    Fill(qMin(row, int(m_pictures.size()) - 1));
}

void CPhotoPage::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && PictureMime::MayHold(*event->mimeData()))
        event->acceptProposedAction();
}

void CPhotoPage::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && PictureMime::MayHold(*event->mimeData()))
        event->acceptProposedAction();
}

void CPhotoPage::dropEvent(QDropEvent* event)
{
    if (!event->mimeData())
        return;
    event->acceptProposedAction();
    // The event's data is not ours to keep after this handler returns, so the queued call works on
    // a copy, which the lambda's shared_ptr keeps alive.
    const std::shared_ptr<QMimeData> data = PictureMime::CopyOfDrop(*event->mimeData());
    // Queued so that reading the pictures and a possible message box wait until the drop has
    // ended. With this as the context object, the call is dropped if the page is destroyed first.
    QMetaObject::invokeMethod(this, [this, data] { AddFrom(*data); }, Qt::QueuedConnection);
}
