#pragma once

#include <QString>

#include <functional>

class QTextDocument;

// The links [[...]] in the recipe pane's text: one that finds its recipe
// shows as a link (an anchor naming its target, underlined in the link
// colour), one that finds none is struck through with a tooltip saying so.
// finds tells whether a target finds a recipe.
void MarkRecipeLinks(QTextDocument& doc, const std::function<bool(const QString& target)>& finds);
// The target of a link's anchor, empty for any other anchor.
QString RecipeLinkTarget(const QString& anchor);
