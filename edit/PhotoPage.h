#pragma once

#include "model/RcpPicture.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;

// The recipe sheet's page of pictures: their order (the first is the
// recipe's own, shown beside its name), a caption for each, and buttons that
// add, paste, move and remove them. Image files dropped on the page, or an
// image pasted into its list, are added too. The page works on m_pictures
// itself; their small images are made when the page is first shown.
class CPhotoPage : public QWidget
{
    Q_OBJECT
public:
    explicit CPhotoPage(QWidget* parent = nullptr);

    // Replaces the pictures shown.
    void SetPictures(std::vector<RcpPicture> pictures);
    const std::vector<RcpPicture>& Pictures() const { return m_pictures; }

    // Adds the pictures of the files, after the selected one (at the end when
    // none is), as "Добавить фото..." does; says which files were no pictures.
    void AddFiles(const QStringList& paths);
    // Adds what a drop or the clipboard brings; false when it held no picture.
    bool AddFrom(const QMimeData& data);

    QListWidget* List() const { return m_pList; }
    QLineEdit* CaptionEdit() const { return m_pCaption; }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnAdd();
    void OnPaste();
    void Move(int step);
    void OnRemove();
    void Insert(std::vector<RcpPicture> added, const QStringList& errors);
    // The list made again from m_pictures, row selected.
    void Fill(int row);
    void UpdateButtons();

    std::vector<RcpPicture> m_pictures;
    QListWidget* m_pList;
    QLineEdit* m_pCaption;
    QPushButton* m_pUp;
    QPushButton* m_pDown;
    QPushButton* m_pRemove;
    bool m_bFilled = false;
};
