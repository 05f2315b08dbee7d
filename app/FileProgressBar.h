#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

// The status bar's display of a file being read or written: a progress bar
// and a Cancel button beside the status line, which says what is done to
// which file. Hidden while idle.
class FileProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit FileProgressBar(QWidget* parent = nullptr);

    // The Cancel button shows only for work that can be stopped.
    void Begin(bool cancellable);
    // total < 0: the end is not known, the bar just moves.
    void SetProgress(qint64 done, qint64 total);
    void End();

    QPushButton* CancelButton() const { return m_pCancel; }
    QProgressBar* Bar() const { return m_pBar; }

signals:
    void CancelRequested();

private:
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
};
