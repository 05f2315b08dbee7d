#include "model/Recipe.h"

#include "model/Archive.h"
#include "model/NameCollator.h"
#include "model/TextExport.h"

void Recipe::CopyFrom(const Recipe& source)
{
    m_strName = source.m_strName;
    m_strIngredients = source.m_strIngredients;
    m_strMethod = source.m_strMethod;
    m_strNotes = source.m_strNotes;
    m_nRating = source.m_nRating;
}

void Recipe::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    m_strName = ar.ReadString();
    m_strIngredients = ar.ReadString();
    m_strMethod = ar.ReadString();
    m_strNotes = ar.ReadString();
    // Any stored value is kept, even outside -2..+2.
    m_nRating = qint16(ar.ReadWord());
}

void Recipe::Store(Archive& ar) const
{
    ar.WriteString(m_strName);
    ar.WriteString(m_strIngredients);
    ar.WriteString(m_strMethod);
    ar.WriteString(m_strNotes);
    ar.WriteWord(quint16(m_nRating));
}

void Recipe::WriteText(QIODevice& file) const
{
    QString text;
    for (const QString* field : {&m_strName, &m_strIngredients, &m_strMethod, &m_strNotes}) {
        text += LayoutField(*field);
        text += QLatin1String("\r\n");
    }
    text += QLatin1String("\r\n");
    AppendText(file, text);
}

template <>
void RcpList<Recipe>::SortByName()
{
    SortListByName(*this, [](RecipeNode&) {});
}
