/*
 * Builds a modal QMessageBox from a packed type value and translates the pressed button into one
 * of the program's answer codes. The button set also fixes which button Escape stands for, and
 * that choice serves again as the fallback answer.
 */
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

int AfxMessageBox(const QString& text, unsigned type, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Tarvel"));
    box.setText(text);
    // The high four bits of the low byte choose the icon, the low four the buttons: 0x25 is a
    // question with Yes, No and save-as. MB_ICONEXCLAMATION has no case because the default
    // already gives the warning icon.
    switch (type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::Warning); break;
    }
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    QAbstractButton* saveAs = nullptr;
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        escape = QMessageBox::Cancel;
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        escape = QMessageBox::Cancel;
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        escape = QMessageBox::No;
        break;
    case MB_YESNOSAVEAS:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        saveAs = box.addButton(QStringLiteral("&Сохранить как..."), QMessageBox::ActionRole);
        escape = QMessageBox::No;
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Has to follow the button setup, since the box can only take as escape a button it already
    // holds.
    box.setEscapeButton(escape);
    const int result = box.exec();
    // The save-as button is not a standard one, so exec()'s result cannot name it; the clicked
    // button is compared before the result is read.
    if (saveAs && box.clickedButton() == saveAs)
        return IDSAVEAS;
    switch (result) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    // Any other result is answered as if Escape had been pressed.
    default: return escape == QMessageBox::No ? IDNO : escape == QMessageBox::Cancel ? IDCANCEL : IDOK;
    }
}
