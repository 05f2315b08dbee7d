/*
 * Builds a dialog with a summary above a read-only list of problems, one to a line, and a button
 * to close it. All is set up in the constructor, and the widgets belong to the dialog, which
 * deletes them.
 */
#include "formats/ui/ImportReport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ImportReport::ImportReport(const QString& summary, const QStringList& problems, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Импорт: пропущенное"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(summary, this);
    label->setObjectName(QStringLiteral("summary"));
    auto* list = new QPlainTextEdit(this);
    list->setObjectName(QStringLiteral("problems"));
    list->setReadOnly(true);
    // Long lines scroll sideways, so each problem keeps to its own line.
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setPlainText(problems.join(QLatin1Char('\n')));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // A Close button has the reject role, so the box signals rejected when it is pressed.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(640, 320);
}
