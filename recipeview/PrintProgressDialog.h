#pragma once

#include <QDialog>

class QLabel;

// Shown while a print job runs: what is printed where, the page going out,
// and a button that cancels the job between pages.
class PrintProgressDialog : public QDialog
{
    Q_OBJECT
public:
    PrintProgressDialog(const QString& title, const QString& printer, QWidget* parent = nullptr);

    // Shows the page (1-based) and lets the dialog answer the user; false
    // once the job has been cancelled.
    bool ShowPage(int page);
    bool WasCancelled() const { return m_bCancelled; }

protected:
    void reject() override;

private:
    QLabel* m_pPage;
    bool m_bCancelled = false;
};
