#pragma once

#include <QDialog>

class QLabel;

// Shown while a print job runs: what is printed where, the page going out,
// and a button that cancels the job between pages. action heads the dialog
// ("Печать", or what else the pages are made for).
class PrintProgressDialog : public QDialog
{
    Q_OBJECT
public:
    PrintProgressDialog(const QString& title, const QString& printer, QWidget* parent = nullptr,
                        const QString& action = QStringLiteral("Печать"));

    // Shows the page (1-based) and lets the dialog answer the user; false
    // once the job has been cancelled.
    bool ShowPage(int page);
    // Shows how far the pages are laid out, done of total pieces, likewise.
    bool ShowLayout(int done, int total);
    bool WasCancelled() const { return m_bCancelled; }

protected:
    void reject() override;

private:
    QLabel* m_pPage;
    bool m_bCancelled = false;
};
