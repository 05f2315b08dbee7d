/*
 * Shows the shopping list as two trees, the recipes with their amounts above and the merged items
 * to tick off below, and prints, copies or saves it. An edit goes to ShoppingList, whose Changed
 * signal calls Refresh, and Refresh redraws from the list. Recipe rows are rebuilt only when their
 * identities differ, so a box being edited lives on, while the items are filled anew each time.
 * Edits that would remove the widget or item they come from are queued. Tree, texts and print all
 * take their items from Merged.
 */
#include "shopping/ShoppingPane.h"

#include "kitchen/ItemWords.h"
#include "kitchen/ScaleOptions.h"
#include "kitchen/ShoppingLayout.h"
#include "res/CommandIds.h"
#include "settings/AppSettings.h"
#include "shopping/RecipeWalk.h"
#include "shopping/ShoppingList.h"
#include "storage/DocumentErrors.h"
#include "storage/FileException.h"
#include "storage/OutputFile.h"
#include "ui/AppPrinter.h"
#include "ui/FileDialogSetup.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Data role for the key of a merged item. A group heading has none, and that tells the two apart.
constexpr int kKeyRole = Qt::UserRole;

// Covers what decides how a row is built: the recipe, whether it is found, and whether its
// servings are known. The amounts are not in it: going from 4 servings to 5 gives the same text,
// so Refresh keeps the row and its box.
QString Identity(const ShoppingList::Entry& entry)
{
    return entry.collection + QChar(0) + entry.path.join(QChar(0)) + QChar(0) + (entry.found ? u'1' : u'0')
        + (entry.data.servings.IsKnown() ? u'1' : u'0');
}

} // namespace

// The list is held by reference and used by the handlers connected here, so it has to outlive the
// pane.
CShoppingPane::CShoppingPane(ShoppingList& list, QWidget* parent)
    : QWidget(parent),
      m_list(list),
      m_pRecipes(new QTreeWidget(this)),
      m_pItems(new QTreeWidget(this)),
      m_pEmpty(new QLabel(this))
{
    setObjectName(QStringLiteral("shoppingPane"));
    m_pRecipes->setObjectName(QStringLiteral("shoppingRecipes"));
    m_pRecipes->setColumnCount(3);
    m_pRecipes->setHeaderLabels({QStringLiteral("Рецепт"), QStringLiteral("Порции"), QString()});
    m_pRecipes->setRootIsDecorated(false);
    // Otherwise the last column would take the spare width. The name column stretches instead, and
    // the other two fit their contents.
    m_pRecipes->header()->setStretchLastSection(false);
    m_pRecipes->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pRecipes->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_pRecipes->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_pRecipes->setMaximumHeight(180);

    m_pItems->setObjectName(QStringLiteral("shoppingItems"));
    m_pItems->setHeaderHidden(true);
    m_pItems->setColumnCount(1);
    // itemChanged also fires for the fonts and check marks that RebuildItems sets. Without the
    // m_bFilling test, filling the tree would write back to the list.
    connect(m_pItems, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_bFilling || item->data(0, kKeyRole).isNull())
            return;
        // Queued: the change rebuilds the items, this one among them, while
        // the item is still telling of its check.
        const QString key = item->data(0, kKeyRole).toString();
        // Key and check state are taken as values because the call runs later, when the item may
        // already be deleted.
        const bool bought = item->checkState(0) == Qt::Checked;
        QMetaObject::invokeMethod(this, [this, key, bought] { m_list.SetBought(key, bought); }, Qt::QueuedConnection);
    });

    m_pEmpty->setText(QStringLiteral("Список пуст: «Добавить в список покупок» на рецепте, книге или главе."));
    m_pEmpty->setWordWrap(true);
    m_pEmpty->setObjectName(QStringLiteral("shoppingEmpty"));

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString& text, const char* name, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Inside a dialog an auto-default button can be pressed by Enter typed elsewhere; this
        // keeps Enter from printing or clearing.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    // Braces evaluate their elements from left to right, so this is also the order in the row. The
    // buttons are kept so that RebuildRecipes can enable and disable them together.
    m_buttons = {
        button(QStringLiteral("&Печать..."), "shoppingPrint", [this] { OnPrint(); }),
        button(QStringLiteral("&Копировать"), "shoppingCopy", [this] { OnCopy(); }),
        button(QStringLiteral("&Текст..."), "shoppingSaveText", [this] { OnSaveAsText(); }),
        button(QStringLiteral("&Markdown..."), "shoppingSaveMarkdown", [this] { OnSaveAsMarkdown(); }),
        button(QStringLiteral("&Очистить"), "shoppingClear", [this] { OnClear(); }),
    };
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pRecipes);
    layout->addWidget(m_pEmpty);
    // The stretch of 1 gives the spare height to the items; the recipes are capped at 180 pixels.
    layout->addWidget(m_pItems, 1);
    layout->addLayout(buttons);

    // The pane answers the edit commands with the list's own steps, and the update handlers
    // disable a command that has no step to go to.
    OnCommand(ID_EDIT_UNDO, [this] { m_list.Undo(); });
    OnUpdateCommand(ID_EDIT_UNDO, [this](CCmdUI& ui) { ui.Enable(m_list.CanUndo()); });
    OnCommand(ID_EDIT_REDO, [this] { m_list.Redo(); });
    OnUpdateCommand(ID_EDIT_REDO, [this](CCmdUI& ui) { ui.Enable(m_list.CanRedo()); });

    // Within one thread this call is direct: the trees are redrawn before the list's method
    // returns. A handler that changes the list must therefore not touch its row afterwards unless
    // the row is sure to survive.
    connect(&m_list, &ShoppingList::Changed, this, [this] { Refresh(); });
    // Built once whatever the list holds, an empty one included.
    for (const ShoppingList::Entry& entry : m_list.Entries())
        m_shownRecipes << Identity(entry);
    // Refresh would not do here. m_shownRecipes already matches the list, so it would skip
    // RebuildRecipes, and an empty list would never get its hint shown and its buttons disabled.
    RebuildRecipes();
    RebuildItems();
}

// The indexes held by the row widgets stay right because adding or removing a recipe changes the
// identities and so brings new rows. A new number of servings or a tick changes none of them.
void CShoppingPane::Refresh()
{
    QStringList shown;
    for (const ShoppingList::Entry& entry : m_list.Entries())
        shown << Identity(entry);
    if (shown != m_shownRecipes) {
        m_shownRecipes = shown;
        RebuildRecipes();
    } else {
        UpdateRecipes();
    }
    // The items depend on amounts and bought marks too, which the identities do not show, so they
    // are rebuilt in both cases.
    RebuildItems();
}

// Drops the old rows with their boxes and buttons and makes new ones, each remembering the index
// its entry has now. It ends by choosing between the rows and the hint for an empty list.
void CShoppingPane::RebuildRecipes()
{
    m_pRecipes->clear();
    const auto& entries = m_list.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ShoppingList::Entry& entry = entries[i];
        auto* row = new QTreeWidgetItem(m_pRecipes);
        const QString file = entry.collection.isEmpty() ? QStringLiteral("(без имени)")
                                                        : QFileInfo(entry.collection).fileName();
        row->setText(0, entry.found ? entry.Name() : QStringLiteral("%1 — нет в коллекции").arg(entry.Name()));
        row->setToolTip(0, QStringLiteral("%1: %2").arg(file, RecipeWalk::PathText(entry.path)));
        if (!entry.found) {
            row->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
            QFont font = row->font(0);
            font.setItalic(true);
            row->setFont(0, font);
        }
        const int index = int(i);
        // A missing recipe also gets a spin box, disabled, even where only a factor is stored for
        // it.
        if (entry.data.servings.IsKnown() || !entry.found) {
            auto* servings = new QSpinBox(m_pRecipes);
            servings->setObjectName(QStringLiteral("servings"));
            servings->setRange(1, 999);
            // The limits apply to the display alone: servings of 0 show as 1, 2.5 as 2 and 1200 as
            // 999, while the entry keeps its own number.
            servings->setValue(int(qBound(1.0, entry.servings > 0 ? entry.servings : 1, 999.0)));
            servings->setEnabled(entry.found);
            // Connected after setValue, so that showing a clamped or cut number is not taken for
            // an edit and written to the list.
            connect(servings, &QSpinBox::valueChanged, this,
                    [this, index](int value) { m_list.SetServings(index, value); });
            m_pRecipes->setItemWidget(row, 1, servings);
        } else {
            // The factors the recipe pane offers, and the one chosen there.
            auto* factor = new QComboBox(m_pRecipes);
            factor->setObjectName(QStringLiteral("factor"));
            for (const ScaleFactor& f : kScaleFactors)
                factor->addItem(QString::fromUtf16(f.text), f.value);
            // findData gives -1 when no offered factor equals the stored one. That factor then
            // gets a line of its own, so the box shows what the entry really uses.
            int current = factor->findData(entry.factor);
            if (current < 0) {
                factor->addItem(QStringLiteral("×") + QLocale(QLocale::Russian).toString(entry.factor), entry.factor);
                current = factor->count() - 1;
            }
            factor->setCurrentIndex(current);
            // Connected only once the current factor is chosen, for the same reason as the spin
            // box. SetServings stores the number as a factor here because this entry's servings
            // are unknown.
            connect(factor, &QComboBox::currentIndexChanged, this, [this, index, factor](int i) {
                m_list.SetServings(index, factor->itemData(i).toDouble());
            });
            m_pRecipes->setItemWidget(row, 1, factor);
        }
        auto* remove = new QToolButton(m_pRecipes);
        remove->setObjectName(QStringLiteral("remove"));
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(QStringLiteral("Убрать из списка"));
        remove->setAutoRaise(true);
        // Queued: the button goes with the rows the removal rebuilds.
        connect(remove, &QToolButton::clicked, this,
                [this, index] { QMetaObject::invokeMethod(this, [this, index] { m_list.Remove(index); },
                                                          Qt::QueuedConnection); });
        m_pRecipes->setItemWidget(row, 2, remove);
    }
    m_pRecipes->setVisible(!entries.empty());
    m_pEmpty->setVisible(entries.empty());
    // An empty list has nothing to print, copy, save or clear.
    for (QPushButton* b : m_buttons)
        b->setEnabled(!entries.empty());
}

// Puts the list's numbers into the existing rows, as after an edit or an Undo. Rows and entries
// match one to one because Refresh has just found the identities equal.
void CShoppingPane::UpdateRecipes()
{
    const auto& entries = m_list.Entries();
    for (int i = 0; i < m_pRecipes->topLevelItemCount() && size_t(i) < entries.size(); ++i) {
        QWidget* box = m_pRecipes->itemWidget(m_pRecipes->topLevelItem(i), 1);
        if (auto* servings = qobject_cast<QSpinBox*>(box)) {
            // Unblocked, setValue would call SetServings. After an Undo to 2.5 servings the box
            // takes 2, and that would go back as a new edit and clear the redo steps.
            const QSignalBlocker blocker(servings);
            servings->setValue(int(qBound(1.0, entries[size_t(i)].servings, 999.0)));
        } else if (auto* factor = qobject_cast<QComboBox*>(box)) {
            const QSignalBlocker blocker(factor);
            const int current = factor->findData(entries[size_t(i)].factor);
            if (current >= 0)
                factor->setCurrentIndex(current);
        }
    }
}

// Screen, clipboard, files and paper all get their items here, and so share the same glass size
// and units.
std::vector<ShoppingMerge::Group> CShoppingPane::Merged() const
{
    const AppSettings& settings = GetAppSettings();
    return m_list.Merged(settings.m_nGlassMillilitres, settings.m_bMetricUnits);
}

// Compares with the values RebuildItems noted last. A change of any other setting leaves the tree
// alone.
void CShoppingPane::OnSettingsChanged()
{
    const AppSettings& settings = GetAppSettings();
    if (settings.m_bMetricUnits != m_bShownMetric || settings.m_nGlassMillilitres != m_nShownGlass)
        RebuildItems();
}

void CShoppingPane::RebuildItems()
{
    m_bShownMetric = GetAppSettings().m_bMetricUnits;
    m_nShownGlass = GetAppSettings().m_nGlassMillilitres;
    // Stays set until the tree is complete: a line created with its check mark would otherwise
    // pass for a tick by the user.
    m_bFilling = true;
    // Read before clear(), which leaves nothing to scroll, and put back at the end so that a tick
    // far down need not send the user to the top.
    const int scrolled = m_pItems->verticalScrollBar()->value();
    m_pItems->clear();
    for (const ShoppingMerge::Group& group : Merged()) {
        auto* heading = new QTreeWidgetItem(m_pItems, {ItemWords::GroupName(group.group)});
        QFont bold = heading->font(0);
        bold.setBold(true);
        heading->setFont(0, bold);
        // Enabled only: a heading can be neither selected nor ticked.
        heading->setFlags(Qt::ItemIsEnabled);
        for (const ShoppingMerge::Item& item : group.items) {
            auto* line = new QTreeWidgetItem(heading, {ShoppingLayout::ItemText(item)});
            line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // The key, not the text on show, links the line to its mark: it is what IsBought is
            // asked and what the handler passes to SetBought.
            line->setData(0, kKeyRole, item.key);
            const bool bought = m_list.IsBought(item.key);
            line->setCheckState(0, bought ? Qt::Checked : Qt::Unchecked);
            if (bought) {
                QFont struck = line->font(0);
                struck.setStrikeOut(true);
                line->setFont(0, struck);
            }
            // The tooltip tells where the amounts come from, one "recipe: line" to a row, gathered
            // over the parts of the item.
            QStringList from;
            for (const ShoppingMerge::Part& part : item.parts)
                for (const ShoppingMerge::Source& source : part.from)
                    from << QStringLiteral("%1: %2").arg(source.recipe, source.line);
            // A line written twice in a recipe is named once.
            from.removeDuplicates();
            line->setToolTip(0, from.join(u'\n'));
        }
        // Groups open again with each rebuild, including one the user had closed.
        heading->setExpanded(true);
    }
    m_pItems->verticalScrollBar()->setValue(scrolled);
    m_bFilling = false;
}

// The bought marks are not passed on, so plain text does not tell bought items from the others;
// Markdown receives them.
QString CShoppingPane::ListText() const
{
    return ShoppingLayout::Text(Merged());
}

QString CShoppingPane::ListMarkdown() const
{
    return ShoppingLayout::Markdown(Merged(), m_list.Bought());
}

void CShoppingPane::OnClear()
{
    if (m_list.Entries().empty())
        return;
    // Any answer but Yes, closing the box included, keeps the list.
    if (AfxMessageBox(QStringLiteral("Remove every recipe and every bought mark from the shopping list? "
                                     "Undo (Ctrl+Z) in the list brings them back."),
                      MB_YESNO | MB_ICONQUESTION, window())
        == IDYES)
        m_list.Clear();
}

void CShoppingPane::OnCopy()
{
    QGuiApplication::clipboard()->setText(ListText());
}

// Builds the page as HTML and leaves layout and page breaks to QTextDocument. The recipes come
// first, then the items by group.
void CShoppingPane::Print(QPrinter& printer) const
{
    // A check box before each item, to tick off in the shop.
    QString html = QStringLiteral("<h2>Список покупок</h2><p>");
    QStringList recipes;
    for (const ShoppingList::Entry& entry : m_list.Entries()) {
        // Merged leaves missing recipes out, so naming them here would promise items the page does
        // not have.
        if (!entry.found)
            continue;
        // Names are free text: unescaped, an "&" or "<" in one would be read as markup.
        QString line = entry.Name().toHtmlEscaped();
        // A recipe for 6 prints "(порций: 6)" and a doubled one without servings "(×2)". A factor
        // of 1 adds nothing.
        if (entry.data.servings.IsKnown())
            line += QStringLiteral(" (порций: %1)").arg(entry.servings);
        else if (entry.factor != 1)
            line += QStringLiteral(" (×%1)").arg(QLocale(QLocale::Russian).toString(entry.factor));
        recipes << line;
    }
    html += recipes.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    for (const ShoppingMerge::Group& group : Merged()) {
        QString name = ItemWords::GroupName(group.group);
        // Capitalised for paper only; the tree shows the name as ItemWords gives it.
        name[0] = name[0].toUpper();
        html += QStringLiteral("<h3>%1</h3><p>").arg(name.toHtmlEscaped());
        // Both values go in through one arg() call, so a "%1" or "%2" inside an item's text is not
        // taken for a place to fill.
        for (const ShoppingMerge::Item& item : group.items)
            html += QStringLiteral("%1&nbsp;%2<br>")
                        .arg(m_list.IsBought(item.key) ? QStringLiteral("☑") : QStringLiteral("☐"),
                             ShoppingLayout::ItemText(item).toHtmlEscaped());
        html += QStringLiteral("</p>");
    }
    QTextDocument document;
    QFont font = document.defaultFont();
    // The base size of the page; the HTML headings are scaled from it.
    font.setPointSize(12);
    document.setDefaultFont(font);
    document.setHtml(html);
    document.print(&printer);
}

void CShoppingPane::OnPrint()
{
    // A reference to the program's shared printer: the dialog writes its choices there, and they
    // stay for the next print.
    QPrinter& printer = GetAppPrinter();
    QPrintDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("Печать списка покупок"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Print(printer);
}

// Common to both formats. The text is made before the dialog opens, so the file holds the list as
// it was when the command was given.
void CShoppingPane::SaveAs(const QString& caption, const QString& filter, const QString& suffix, const QString& text)
{
    QFileDialog dialog(window(), caption);
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({filter});
    // Added when the name typed has no suffix: "дача" is saved as "дача.txt" or "дача.md".
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(QStringLiteral("Список покупок.") + suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    try {
        OutputFile file(path);
        QIODevice& device = file.Open();
        const QByteArray bytes = text.toUtf8();
        // A short write is turned into an exception, so it skips Commit and reaches the user
        // through the same message as other file errors.
        if (device.write(bytes) != bytes.size())
            throw FileException(FileException::hardIO, path);
        file.Commit();
    } catch (const FileException& e) {
        AfxMessageBox(DescribeFileError(e), MB_OK, window());
    } catch (...) {
        AfxMessageBox(DescribeSaveFailure(std::current_exception()), MB_OK, window());
    }
}

void CShoppingPane::OnSaveAsText()
{
    SaveAs(QStringLiteral("Сохранить список как текст"), QStringLiteral("Текст (*.txt)"), QStringLiteral("txt"),
           ListText());
}

void CShoppingPane::OnSaveAsMarkdown()
{
    SaveAs(QStringLiteral("Сохранить список как Markdown"), QStringLiteral("Markdown (*.md)"), QStringLiteral("md"),
           ListMarkdown());
}
