#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTextDocument;

// The links [[...]] in the recipe pane's text: one that finds its recipe
// shows as a link (an anchor naming its target, underlined in the link
// colour), one that finds none is struck through with a tooltip saying so.
// finds tells whether a target finds a recipe.
void MarkRecipeLinks(QTextDocument& doc, const std::function<bool(const QString& target)>& finds);
// The targets of the links in the text, each once, in their order.
QStringList RecipeLinkTargets(const QTextDocument& doc);
// The target of the link that holds the character at position, empty when
// none does (whether it finds a recipe or not).
QString RecipeLinkAt(const QTextDocument& doc, int position);
// The target of a link's anchor, empty for any other anchor.
QString RecipeLinkTarget(const QString& anchor);
