#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The status bar's display of a file being read or written: what is done to
// which file, a progress bar and a Cancel button. Hidden while idle.
class FileProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit FileProgressBar(QWidget* parent = nullptr);

    // caption: what is shown before the bar, the file's name in it; the
    // Cancel button shows only for work that can be stopped.
    void Begin(const QString& caption, bool cancellable);
    // total < 0: the end is not known, the bar just moves.
    void SetProgress(qint64 done, qint64 total);
    void End();

    QPushButton* CancelButton() const { return m_pCancel; }
    QLabel* Caption() const { return m_pCaption; }
    QProgressBar* Bar() const { return m_pBar; }

signals:
    void CancelRequested();

private:
    QLabel* m_pCaption;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
};
