#pragma once

#include <QDialog>
#include <QString>

class QTreeWidget;

// "Резервные копии": the backups kept of one collection file, newest first,
// with their time, size and number of recipes; Open takes the chosen one.
class CBackupsDlg : public QDialog
{
    Q_OBJECT
public:
    CBackupsDlg(const QString& collectionPath, QWidget* parent = nullptr);

    // The backup chosen, once accepted.
    QString GetChosen() const;
    QTreeWidget* GetList() const { return m_pList; }

private:
    QTreeWidget* m_pList;
};
