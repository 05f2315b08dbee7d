#pragma once

#include <QDialog>
#include <QStringList>

// What an import passed over and why, each file or page once with its lines
// under it, below the summary of what it brought in.
class ImportReport : public QDialog
{
    Q_OBJECT
public:
    ImportReport(const QString& summary, const QStringList& problems, QWidget* parent = nullptr);
};
