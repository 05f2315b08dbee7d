#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;

// "Вставить ссылку на рецепт...": the name of a recipe to link to, typed,
// with the recipes of the open collections that hold what is typed offered
// below as one types.
class CRecipeLinkDlg : public QDialog
{
    Q_OBJECT
public:
    // Up to max names of recipes that hold typed.
    using Candidates = std::function<QStringList(const QString& typed, int max)>;

    CRecipeLinkDlg(Candidates candidates, QWidget* parent = nullptr);

    // The recipe chosen: the name offered that is current, else the text typed.
    QString Target() const;

    QLineEdit* Field() const { return m_pField; }
    QListWidget* Offered() const { return m_pList; }

    static constexpr int kMaxOffered = 50;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Offer(const QString& typed);

    Candidates m_candidates;
    QLineEdit* m_pField;
    QListWidget* m_pList;
};
