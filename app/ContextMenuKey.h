#pragma once

#include <QObject>

// Shift+F10 does what the Menu key does: the widget the key goes to gets a
// keyboard context-menu request, so every pane and field opens its own menu
// at its own place. Watches the whole application while it lives.
class ContextMenuKey : public QObject
{
    Q_OBJECT
public:
    explicit ContextMenuKey(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
