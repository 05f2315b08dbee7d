#pragma once

#include "settings/CharFormat.h"

#include <QDialog>

class QComboBox;
class QFont;
class QFontDialog;

// The font dialog of the settings pages: face, style, size, strike-out and
// underline as the toolkit's own font dialog offers them, and the text colour
// from the sixteen standard colours beside them. It starts from a screen font
// and black unless a colour is preset.
class CFontDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CFontDialog(const LOGFONT& start, QWidget* parent = nullptr);

    // Selects font in the chooser: face, style and size.
    void SetCurrentFont(const QFont& font);

    // The colour the dialog opens with; one not among the standard colours is
    // added to the list as "Другой".
    void SetColor(COLORREF color);
    // QDialog::Accepted or QDialog::Rejected.
    int DoModal();

    // The choice: the screen font, the size in tenths of a point and the colour.
    LOGFONT GetCurrentFont() const;
    int GetSize() const;
    COLORREF GetColor() const;

private:
    LOGFONT m_lfStart;
    QFontDialog* m_pFontChooser;
    QComboBox* m_pColorBox;
};
