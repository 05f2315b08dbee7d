/*
 * The dialog collects an address from typing, a drop or the clipboard and closes with OK only when
 * PageFetch::ParseAddress accepts it. Drops and the clipboard both go through AddressFrom and
 * SetAddress, so they end up as ordinary text in the field. The accept override does the final
 * parsing and is the only place m_url is set, so Url() has meaning only after acceptance. A
 * rejected address leaves the dialog open with the reason shown under the field.
 */
#include "net/ui/WebAddressDialog.h"

#include "net/PageFetch.h"

#include <QClipboard>
#include <QColor>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

WebAddressDialog::WebAddressDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Импорт с веб-страницы"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Адрес страницы с рецептом:"), this);
    m_pAddress = new QLineEdit(this);
    m_pAddress->setObjectName(QStringLiteral("address"));
    m_pAddress->setPlaceholderText(QStringLiteral("https://"));
    m_pAddress->setMinimumWidth(420);
    // A link dropped anywhere on the dialog replaces the address, rather
    // than being typed into it where the mouse let go.
    m_pAddress->setAcceptDrops(false);
    label->setBuddy(m_pAddress);
    m_pError = new QLabel(this);
    m_pError->setObjectName(QStringLiteral("error"));
    m_pError->setWordWrap(true);
    // Plain text keeps anything that looks like markup in an error message from being rendered as
    // such.
    m_pError->setTextFormat(Qt::PlainText);
    m_pError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette errorColours = m_pError->palette();
    errorColours.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    m_pError->setPalette(errorColours);
    m_pError->hide();
    // Any change of the text hides the error, whether typed or set by SetAddress; setting
    // identical text emits no signal and leaves it showing.
    connect(m_pAddress, &QLineEdit::textChanged, m_pError, &QWidget::hide);
    auto* hint = new QLabel(QStringLiteral("Ссылку можно перетащить сюда из браузера."), this);
    hint->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Импорт"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // QDialog::accept is virtual, so OK runs this class's override and its address check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_pAddress);
    layout->addWidget(m_pError);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    setAcceptDrops(true);

    // A page just copied in the browser is the likely one.
    if (const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData()) {
        const QString address = AddressFrom(*clipboard);
        QString why;
        // Both tests are needed: the first turns away ordinary copied words, the second addresses
        // with another scheme, such as ftp. The reason is dropped, since the user has not asked
        // for anything yet.
        if (PageFetch::LooksLikeAddress(address) && !PageFetch::ParseAddress(address, &why).isEmpty())
            SetAddress(address);
    }
}

void WebAddressDialog::SetAddress(const QString& text)
{
    m_pAddress->setText(text);
    // With everything selected, the next keystroke or paste replaces a suggested address that is
    // not wanted.
    m_pAddress->selectAll();
}

QString WebAddressDialog::Address() const
{
    return m_pAddress->text();
}

void WebAddressDialog::ShowError(const QString& text)
{
    m_pError->setText(text);
    m_pError->show();
    m_pAddress->setFocus();
}

QString WebAddressDialog::Error() const
{
    // isHidden reflects the label's own state; isVisible would also be false while the dialog
    // itself is not on screen. The label keeps its old text when hidden, so the text alone cannot
    // tell.
    return m_pError->isHidden() ? QString() : m_pError->text();
}

QString WebAddressDialog::AddressFrom(const QMimeData& data)
{
    if (data.hasUrls() && !data.urls().isEmpty())
        return data.urls().first().toString();
    // The first trim drops leading blank lines so that the first line has content; the second
    // removes what the cut leaves, such as the carriage return in "one\r\ntwo", giving "one".
    if (data.hasText())
        return data.text().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    return {};
}

void WebAddressDialog::accept()
{
    QString why;
    const QUrl url = PageFetch::ParseAddress(Address(), &why);
    if (url.isEmpty()) {
        ShowError(Address().trimmed().isEmpty() ? QStringLiteral("Enter the address of a web page.") : why);
        return;
    }
    // Set before the base accept, so that anything reacting to the accepted signal already finds
    // the new address in Url().
    m_url = url;
    QDialog::accept();
}

void WebAddressDialog::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here. Any non-empty text will do at this
    // point; whether it is a web address is checked on OK.
    if (!AddressFrom(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void WebAddressDialog::dropEvent(QDropEvent* event)
{
    const QString address = AddressFrom(*event->mimeData());
    if (address.isEmpty())
        return;
    SetAddress(address);
    m_pAddress->setFocus();
    event->acceptProposedAction();
}
