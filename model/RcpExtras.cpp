/*
 * Decides when extras hold nothing and when two sets are equal, field by field; RcpBook::SetExtras
 * relies on IsEmpty to drop a block with nothing in it.
 */
#include "model/RcpExtras.h"

bool RcpRecipeExtras::IsEmpty() const
{
    // A servings word alone keeps the extras, even with an amount of 0; Encode writes its servings
    // field on the same condition.
    return m_pictures.empty() && m_tags.isEmpty() && m_dServings == 0 && m_strServingsUnit.isEmpty()
        && m_strSource.isEmpty() && m_nPrepMinutes == 0 && m_nCookMinutes == 0 && m_nTotalMinutes == 0;
}

bool operator==(const RcpRecipeExtras& a, const RcpRecipeExtras& b)
{
    return a.m_tags == b.m_tags && a.m_dServings == b.m_dServings && a.m_strServingsUnit == b.m_strServingsUnit
        && a.m_strSource == b.m_strSource && a.m_nPrepMinutes == b.m_nPrepMinutes
        && a.m_nCookMinutes == b.m_nCookMinutes && a.m_nTotalMinutes == b.m_nTotalMinutes
        && a.m_pictures == b.m_pictures;
}

bool RcpBookExtras::IsEmpty() const
{
    return m_pictures.empty() && m_strDescription.isEmpty();
}

bool operator==(const RcpBookExtras& a, const RcpBookExtras& b)
{
    return a.m_strDescription == b.m_strDescription && a.m_pictures == b.m_pictures;
}
