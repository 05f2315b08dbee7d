#include "app/FileProgressBar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

// The bar counts in thousandths: file sizes do not fit its int range.
static constexpr int kSteps = 1000;

FileProgressBar::FileProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_pBar(new QProgressBar(this))
    , m_pCancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBar);
    layout->addWidget(m_pCancel);
    m_pBar->setRange(0, kSteps);
    m_pBar->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    m_pBar->setTextVisible(true);
    // Reached by Tab only, so a click on it leaves the focus where it was;
    // with the focus on it, Space, Enter and Return press it.
    m_pCancel->setFocusPolicy(Qt::TabFocus);
    m_pCancel->setAutoDefault(true);
    m_pCancel->setToolTip(QStringLiteral("Esc"));
    connect(m_pCancel, &QPushButton::clicked, this, &FileProgressBar::CancelRequested);
    hide();
}

void FileProgressBar::Begin(bool cancellable)
{
    m_pBar->setRange(0, kSteps);
    m_pBar->setValue(0);
    m_pCancel->setEnabled(true);
    m_pCancel->setVisible(cancellable);
    show();
}

void FileProgressBar::SetProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_pBar->setRange(0, 0);
        return;
    }
    m_pBar->setRange(0, kSteps);
    m_pBar->setValue(int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)));
}

void FileProgressBar::End()
{
    hide();
}
