// The tree pane's drag and drop of chapters and recipes.

#include "tree/LeftView.h"

#include "document/TarvelDoc.h"
#include "res/MenuTables.h"
#include "document/CollectionModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

void CLeftView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_bDragging) {
        // Only the release of the left button ends a drag.
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The menu opens on the press, for the item under it, which is
        // selected first; outside the items only an empty tree has a menu.
        event->accept();
        setFocus(Qt::MouseFocusReason);
        const QModelIndex h = indexAt(point);
        const QPoint global = viewport()->mapToGlobal(point);
        if (h.isValid()) {
            SelectItem(h);
            if (IsRecipeItem(h))
                ShowRecipeMenu(global);
            else
                ShowItemMenu(global);
        } else if (model() && model()->rowCount() == 0) {
            ShowItemMenu(global);
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_bLeftPressed = true;
        m_ptPress = point;
        m_hPressItem = indexAt(point);
    }
    QTreeView::mousePressEvent(event);
}

void CLeftView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!m_bDragging && m_bLeftPressed && (event->buttons() & Qt::LeftButton) && m_hPressItem.isValid()
        && state() != EditingState
        && (point - m_ptPress).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag(point);
    if (!m_bDragging) {
        // Until a drag starts the selection stays where the press put it:
        // the view would select whatever row the held button passes over.
        if (m_bLeftPressed && (event->buttons() & Qt::LeftButton)) {
            event->accept();
            return;
        }
        QTreeView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (m_pDragImage)
        m_pDragImage->move(point);
    const QModelIndex h = indexAt(point);
    // Over empty space the last target stays highlighted.
    if (h.isValid() && h != m_hDropItem) {
        const QModelIndex old = m_hDropItem;
        m_hDropItem = h;
        if (old.isValid())
            update(old);
        update(h);
    }
}

void CLeftView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bLeftPressed = false;
    if (m_bDragging) {
        event->accept();
        if (event->button() == Qt::LeftButton) {
            EndDrag(event->position().toPoint());
            setState(NoState);
        }
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void CLeftView::BeginDrag(const QPoint& point)
{
    // The item the button went down on: a quick flick may already have
    // carried the cursor onto another item, which is not the one taken.
    const QModelIndex h = m_hPressItem;
    if (!h.isValid())
        return;
    m_bDragging = true;
    m_hDragItem = h;
    m_hDropItem = QPersistentModelIndex();
    // The item's picture and label, top-left corner at the cursor.
    auto* image = new QWidget(viewport());
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(image);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* icon = new QLabel(image);
    const CollectionModel* collection = GetModel();
    if (collection)
        icon->setPixmap(collection->ItemIcon(GetItemImage(h), GetItemSelectedImage(h)).pixmap(iconSize()));
    auto* label = new QLabel(h.data().toString(), image);
    label->setFont(font());
    layout->addWidget(icon);
    layout->addWidget(label);
    image->adjustSize();
    image->move(point);
    image->show();
    m_pDragImage = image;
}

void CLeftView::EndDrag(const QPoint& /*point*/)
{
    delete m_pDragImage;
    m_pDragImage = nullptr;
    const QModelIndex drag = m_hDragItem;
    const QModelIndex drop = m_hDropItem;
    m_bDragging = false;
    m_hDragItem = QPersistentModelIndex();
    m_hDropItem = QPersistentModelIndex();
    viewport()->update();
    DropItem(drag, drop);
}

bool CLeftView::IsDropAccepted(const QModelIndex& hDrag, const QModelIndex& hDrop)
{
    return hDrag.isValid() && hDrop.isValid() && hDrop != hDrag && !IsInBranch(hDrop, hDrag)
        && hDrag.parent().isValid() && hDrag.parent() != hDrop;
}

QModelIndex CLeftView::DropItem(const QModelIndex& hDrag, const QModelIndex& hDrop)
{
    if (!IsDropAccepted(hDrag, hDrop)) {
        QApplication::beep();
        return QModelIndex();
    }
    const QPersistentModelIndex parent = hDrag.parent();
    const bool chapter = IsChapterItem(hDrag);
    const QModelIndex moved = MoveBranch(hDrag, hDrop);
    if (!moved.isValid()) {
        QApplication::beep();
        return QModelIndex();
    }
    ResetFolderImage(parent);
    // The moved chapter shows closed, as does all below it.
    if (chapter)
        CollapseBranch(moved);
    SelectMovedItem(moved);
    // A drop counts as a change even where it leaves the item in place.
    if (CTarvelDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
    return moved;
}
