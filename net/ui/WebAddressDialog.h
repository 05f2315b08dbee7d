#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QLineEdit;
class QMimeData;

// Asks for the address of a recipe page: typed, pasted, or dropped as a
// link from a browser. Closes only on an http or https address; what is
// wrong with an address, or with the page it led to, shows in the dialog
// under the address, which stays as typed.
class WebAddressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WebAddressDialog(QWidget* parent = nullptr);

    QUrl Url() const { return m_url; }
    void SetAddress(const QString& text);
    QString Address() const;
    // Shows why the address gave no recipe, until the address changes.
    void ShowError(const QString& text);
    QString Error() const;

    // The address a drop or the clipboard carries: its first link, else its
    // text's first line; empty when neither.
    static QString AddressFrom(const QMimeData& data);

    void accept() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLineEdit* m_pAddress;
    QLabel* m_pError;
    QUrl m_url;
};
