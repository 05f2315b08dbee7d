/*
 * Builds a small dialog entirely in its constructor. The widgets are children of the dialog, which
 * deletes them, and the button closes it through accept.
 */
#include "app/AboutDlg.h"

#include "res/Icons.h"
#include "res/Version.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О Тарвель"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Тарвель Версия " TARVEL_VERSION " "), this);
    auto* ok = new QPushButton(QStringLiteral("Да"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setHorizontalSpacing(16);
    // The icon spans two rows beside the text; column 1 takes the spare width, which keeps the
    // button at the right edge.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1, Qt::AlignTop);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(380);
}
