#pragma once

#include <QCompleter>

class QStringListModel;

// Completes the tag being typed at the end of a line of tags ("постное,
// на пр" offers "на праздник"), from the tags the open collections use.
class TagCompleter : public QCompleter
{
    Q_OBJECT
public:
    explicit TagCompleter(QObject* parent = nullptr);

    void SetTags(const QStringList& tags);

    QString pathFromIndex(const QModelIndex& index) const override;
    QStringList splitPath(const QString& path) const override;

private:
    QStringListModel* m_pModel;
};
