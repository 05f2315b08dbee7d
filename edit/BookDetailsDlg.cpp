/*
 * Edits a description and a picture on a private copy of the extras, which the caller fetches with
 * Extras() afterwards. New pictures, from a file or from the clipboard, all pass through
 * SetPicture, which changes the front of the picture list and lets ShowPicture bring the view and
 * buttons into line. The description is different: it lives in the text field and joins the copy
 * only when Extras() is called.
 */
#include "edit/BookDetailsDlg.h"

#include "settings/AppSettings.h"
#include "ui/DialogMnemonics.h"
#include "ui/FileDialogSetup.h"
#include "ui/MessageBox.h"
#include "ui/PictureCache.h"
#include "ui/PictureImport.h"
#include "ui/PictureMime.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSide = 160;

} // namespace

CBookDetailsDlg::CBookDetailsDlg(const QString& name, const RcpBookExtras& extras, QWidget* parent)
    : QDialog(parent)
    , m_extras(extras)
    , m_pDescription(new QPlainTextEdit(this))
    , m_pPicture(new QLabel(this))
    , m_pChoose(new QPushButton(this))
    , m_pPaste(new QPushButton(QStringLiteral("&Вставить"), this))
    , m_pRemove(new QPushButton(QStringLiteral("&Удалить"), this))
{
    setWindowTitle(QStringLiteral("Описание и картинка: %1").arg(name));
    m_pDescription->setObjectName(QStringLiteral("description"));
    m_pDescription->setPlainText(extras.m_strDescription);
    // Tab leaves the field for the buttons, as in the other dialogs.
    m_pDescription->setTabChangesFocus(true);
    m_pPicture->setObjectName(QStringLiteral("picture"));
    m_pPicture->setFixedSize(kPictureSide, kPictureSide);
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_pPicture->setFrameShape(QFrame::StyledPanel);
    m_pChoose->setObjectName(QStringLiteral("choosePicture"));
    m_pPaste->setObjectName(QStringLiteral("pastePicture"));
    m_pRemove->setObjectName(QStringLiteral("removePicture"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take Enter away from OK.
    for (QPushButton* button : {m_pChoose, m_pPaste, m_pRemove})
        button->setAutoDefault(false);
    connect(m_pChoose, &QPushButton::clicked, this, &CBookDetailsDlg::OnChoose);
    connect(m_pPaste, &QPushButton::clicked, this, &CBookDetailsDlg::OnPaste);
    connect(m_pRemove, &QPushButton::clicked, this, &CBookDetailsDlg::OnRemove);

    auto* label = new QLabel(QStringLiteral("О&писание:"), this);
    // The buddy is what the label's mnemonic moves the focus to.
    label->setBuddy(m_pDescription);
    auto* pictureButtons = new QVBoxLayout;
    for (QPushButton* button : {m_pChoose, m_pPaste, m_pRemove})
        pictureButtons->addWidget(button);
    pictureButtons->addStretch(1);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_pPicture);
    pictureRow->addLayout(pictureButtons);
    pictureRow->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pDescription, 1);
    layout->addWidget(new QLabel(QStringLiteral("Картинка:"), this));
    layout->addLayout(pictureRow);
    layout->addWidget(buttons);
    // m_pChoose was created without a text and gets it here, so it has its label by the time
    // DialogMnemonics::Install runs.
    ShowPicture();
    DialogMnemonics::Install(this);
    resize(420, 420);
}

RcpBookExtras CBookDetailsDlg::Extras() const
{
    // Starting from the whole copy carries along whatever the dialog does not show, such as
    // pictures after the first. Its description is still the one the dialog opened with, so the
    // field's text replaces it.
    RcpBookExtras extras = m_extras;
    extras.m_strDescription = m_pDescription->toPlainText();
    return extras;
}

void CBookDetailsDlg::ShowPicture()
{
    const bool any = !m_extras.m_pictures.empty();
    // The letter stays with the button whichever it says.
    m_pChoose->setText(any ? QStringLiteral("&Заменить...") : QStringLiteral("&Добавить..."));
    m_pRemove->setEnabled(any);
    const QImage image = any ? PictureCache::Instance().Image(m_extras.m_pictures.front()) : QImage();
    // The image is null both when there is no picture and when the front one gives no image; the
    // flag tells the two messages apart. An unreadable picture still counts as present, so it can
    // be replaced or removed.
    if (image.isNull()) {
        m_pPicture->setPixmap(QPixmap());
        m_pPicture->setText(any ? QStringLiteral("Картинку не прочесть") : QStringLiteral("Нет картинки"));
        return;
    }
    // Scaling to 156 rather than 160 pixels leaves room for the frame. The proportions stay: an
    // image of 1000 by 500 is shown as 156 by 78.
    m_pPicture->setPixmap(QPixmap::fromImage(
        image.scaled(kPictureSide - 4, kPictureSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CBookDetailsDlg::SetPicture(RcpPicture picture)
{
    // Only the front entry is ever replaced, so pictures behind it keep their places. Replacing
    // the front of an empty list would be undefined, hence the separate first case.
    if (m_extras.m_pictures.empty())
        m_extras.m_pictures.push_back(std::move(picture));
    else
        m_extras.m_pictures.front() = std::move(picture);
    ShowPicture();
}

bool CBookDetailsDlg::SetPictureFromFile(const QString& path)
{
    QString error;
    std::optional<RcpPicture> picture = PictureImport::FromFile(path, GetAppSettings().m_bShrinkPictures, &error);
    // A failed import leaves m_extras and the view as they were.
    if (!picture) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    SetPicture(std::move(*picture));
    return true;
}

bool CBookDetailsDlg::SetPictureFrom(const QMimeData& data)
{
    QStringList errors;
    std::vector<RcpPicture> pictures = PictureMime::Read(data, GetAppSettings().m_bShrinkPictures, &errors);
    // Nothing to take can come with reasons or without: reasons are shown together, one to a line,
    // and without them a beep is the only answer.
    if (pictures.empty()) {
        if (!errors.isEmpty())
            AfxMessageBox(errors.join(u'\n'), MB_OK | MB_ICONEXCLAMATION, this);
        else
            QApplication::beep();
        return false;
    }
    // When the data brings several pictures, the first is used and the others are dropped.
    SetPicture(std::move(pictures.front()));
    return true;
}

void CBookDetailsDlg::OnChoose()
{
    const QStringList files = FileDialogSetup::ChoosePictures(
        this, m_extras.m_pictures.empty() ? QStringLiteral("Добавить картинку") : QStringLiteral("Заменить картинку"),
        QStringLiteral("Картинки"), false);
    // An empty list means no file was chosen, and the picture stays. The result of
    // SetPictureFromFile can be ignored, as it tells the user about a failure itself.
    if (!files.isEmpty())
        SetPictureFromFile(files.first());
}

void CBookDetailsDlg::OnPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Data that cannot hold a picture is turned away with a beep before any attempt to read it.
    if (!data || !PictureMime::MayHold(*data))
        QApplication::beep();
    else
        SetPictureFrom(*data);
}

void CBookDetailsDlg::OnRemove()
{
    // Erasing from an empty vector is undefined, so this check must come first.
    if (m_extras.m_pictures.empty())
        return;
    m_extras.m_pictures.erase(m_extras.m_pictures.begin());
    ShowPicture();
    // ShowPicture disables the remove button once the list is empty, and a disabled button cannot
    // keep the focus. m_pChoose stays enabled throughout, so the keyboard user has a fixed place
    // to go on from.
    m_pChoose->setFocus(Qt::OtherFocusReason);
}
