#pragma once

class QPoint;
class QWidget;

// Shows a pane's context menu, built from the menu table menuId, with each
// entry's state as the route gives it, and runs the chosen command where the
// main menu's would go with that pane active: the pane, its document, then
// the frames around it. The pane is a command target and a view; the route
// is taken again after the menu closes, since the pane or its document may
// have gone meanwhile.
void ShowPaneMenu(QWidget* pane, int menuId, const QPoint& globalPos);
