#pragma once

#include "model/RcpExtras.h"

#include <QDialog>

class QLabel;
class QMimeData;
class QPlainTextEdit;
class QPushButton;

// "Описание и картинка...": the description and the picture of a book or
// chapter, worked on as a copy of its extras. The picture comes from a file
// or the clipboard and is added, or replaces the one shown; Удалить takes it
// out (a picture another program left after it then shows in its place).
class CBookDetailsDlg : public QDialog
{
    Q_OBJECT
public:
    CBookDetailsDlg(const QString& name, const RcpBookExtras& extras, QWidget* parent = nullptr);

    // The extras as the dialog leaves them, the description as typed.
    RcpBookExtras Extras() const;

    // The picture of a file, or the first one data brings, in place of the
    // one shown; false, and told why, when there is none to take.
    bool SetPictureFromFile(const QString& path);
    bool SetPictureFrom(const QMimeData& data);

    QPlainTextEdit* DescriptionField() const { return m_pDescription; }
    QLabel* PictureView() const { return m_pPicture; }
    QPushButton* ChooseButton() const { return m_pChoose; }
    QPushButton* PasteButton() const { return m_pPaste; }
    QPushButton* RemoveButton() const { return m_pRemove; }

private:
    void OnChoose();
    void OnPaste();
    void OnRemove();
    void SetPicture(RcpPicture picture);
    void ShowPicture();

    RcpBookExtras m_extras;
    QPlainTextEdit* m_pDescription;
    QLabel* m_pPicture;
    QPushButton* m_pChoose;
    QPushButton* m_pPaste;
    QPushButton* m_pRemove;
};
