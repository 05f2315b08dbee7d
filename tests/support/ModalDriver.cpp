#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <memory>

namespace {

// Polls for a visible modal widget that accepts takes; hands it over once.
void WatchModal(std::function<bool(QWidget*)> takes, std::function<void(QWidget*)> answer, int timeoutMs)
{
    // The timer belongs to the application, so a watch that never sees its
    // modal (the test went on without one) goes with the application rather
    // than leaking.
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("modalWatch"));
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, takes = std::move(takes), answer = std::move(answer), clock, timeoutMs] {
        timer->setInterval(10);
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && takes(modal)) {
            timer->stop();
            answer(modal);
            timer->deleteLater();
            return;
        }
        if (clock.elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(0);
}

} // namespace

void ForgetModalWatches()
{
    qDeleteAll(qApp->findChildren<QTimer*>(QStringLiteral("modalWatch"), Qt::FindDirectChildrenOnly));
}

void WhenModal(std::function<void(QWidget*)> answer, int timeoutMs)
{
    WatchModal([](QWidget*) { return true; }, std::move(answer), timeoutMs);
}

void WhenMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs)
{
    WatchModal([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
               [answer = std::move(answer)](QWidget* modal) { answer(static_cast<QMessageBox*>(modal)); }, timeoutMs);
}

void AnswerMessageBox(int standardButton, QString* textOut)
{
    WhenModal([standardButton, textOut](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        if (textOut)
            *textOut = box->text();
        if (QAbstractButton* button = box->button(QMessageBox::StandardButton(standardButton)))
            button->click();
        else
            box->reject();
    });
}
