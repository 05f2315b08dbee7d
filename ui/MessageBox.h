#pragma once

#include <QString>

class QWidget;

// Button sets and answers of the program's message box.
enum MessageBoxType : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_YESNOSAVEAS = 0x5, // Yes, No and "Сохранить как..."
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7, IDSAVEAS = 8 };

// A modal box captioned "Tarvel". A box without an icon of its own gets the
// warning icon. Returns the button pressed (Escape or closing answers Cancel,
// or No / OK where there is no Cancel button).
int AfxMessageBox(const QString& text, unsigned type = MB_OK, QWidget* parent = nullptr);
