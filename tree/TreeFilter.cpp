#include "tree/TreeFilter.h"

#include "document/CollectionModel.h"
#include "find/FindQuery.h"
#include "find/WordStemmer.h"
#include "tree/LeftView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

// One find on the worker thread. It hands its rows over through the lock;
// the window looks for them on a timer, so no call crosses the threads.
struct CTreeFilter::Job {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    bool done = false;
    std::unique_ptr<FilterTreeModel::Rows> rows;
    qsizetype found = 0;
    bool typos = false;
};

namespace {

// How often the window looks for a finished find.
constexpr int kPollMs = 5;

} // namespace

CTreeFilter::CTreeFilter(CLeftView* tree, QWidget* parent)
    : QWidget(parent)
    , m_pTree(tree)
    , m_pField(new QLineEdit(this))
    , m_pCount(new QLabel(m_pField))
    , m_pAllTexts(new QToolButton(this))
    , m_pResults(new QTreeView(this))
    , m_pPoll(new QTimer(this))
    , m_pRerun(new QTimer(this))
{
    m_pField->setPlaceholderText(QStringLiteral("Фильтр"));
    m_pField->setClearButtonEnabled(true);
    m_pField->setToolTip(QStringLiteral("Слова названия; #метка; есть: картофель, лук; без: мясо"));
    m_pCount->setForegroundRole(QPalette::PlaceholderText);
    m_pCount->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pAllTexts->setText(QStringLiteral("Все тексты"));
    m_pAllTexts->setToolTip(QStringLiteral("Искать также в ингредиентах, способе приготовления, заметках и метках"));
    m_pAllTexts->setCheckable(true);
    m_pAllTexts->setAutoRaise(false); // its frame shows plainly whether it is on
    m_pResults->setHeaderHidden(true);
    m_pResults->setUniformRowHeights(true);
    m_pResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pResults->hide();

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    bar->addWidget(m_pField, 1);
    bar->addWidget(m_pAllTexts);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(bar);
    tree->setParent(this);
    column->addWidget(tree, 1);
    column->addWidget(m_pResults, 1);

    m_pPoll->setInterval(kPollMs);
    connect(m_pPoll, &QTimer::timeout, this, &CTreeFilter::Poll);
    m_pRerun->setSingleShot(true);
    m_pRerun->setInterval(0);
    connect(m_pRerun, &QTimer::timeout, this, &CTreeFilter::Start);
    connect(m_pField, &QLineEdit::textChanged, this, &CTreeFilter::TextChanged);
    connect(m_pField, &QLineEdit::returnPressed, this, &CTreeFilter::GoToResult);
    connect(m_pAllTexts, &QToolButton::toggled, this, [this](bool on) {
        // Its pressed look alone is faint in some styles.
        QFont font = m_pAllTexts->font();
        font.setBold(on);
        m_pAllTexts->setFont(font);
        if (IsFiltering())
            Start();
    });
    connect(m_pResults, &QTreeView::activated, this, [this] { GoToResult(); });
    m_pField->installEventFilter(this);
    m_pResults->installEventFilter(this);
}

CTreeFilter::~CTreeFilter()
{
    CancelJob();
}

void CTreeFilter::ModelAttached()
{
    CollectionModel* collection = m_pTree->GetModel();
    if (!collection || (m_pModel && m_pResults->model() == m_pModel))
        return;
    m_pModel = new FilterTreeModel(collection, this);
    m_pResults->setModel(m_pModel);
    connect(m_pResults->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ResultChosen(current); });
    // Before any row goes: the rows shown name records that may be about to
    // go. Rows put in are read once they are there.
    connect(collection, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CTreeFilter::RowsRemoving);
    connect(collection, &QAbstractItemModel::rowsInserted, this, &CTreeFilter::RowsInserted);
    connect(collection, &QAbstractItemModel::rowsAboutToBeMoved, this, &CTreeFilter::RowsMoving);
    connect(collection, &QAbstractItemModel::rowsMoved, this, &CTreeFilter::RowsMoved);
    connect(collection, &QAbstractItemModel::dataChanged, this, &CTreeFilter::RowChanged);
    connect(collection, &QAbstractItemModel::modelAboutToBeReset, this, &CTreeFilter::CollectionChanging);
    connect(collection, &QAbstractItemModel::layoutAboutToBeChanged, this, &CTreeFilter::CollectionChanging);
}

void CTreeFilter::FocusField()
{
    m_pField->setFocus(Qt::ShortcutFocusReason);
    m_pField->selectAll();
}

bool CTreeFilter::IsFiltering() const
{
    return m_bFiltering;
}

QString CTreeFilter::CountText() const
{
    return m_pCount->text();
}

void CTreeFilter::SetCount(const QString& text)
{
    m_pCount->setText(text);
    m_pCount->adjustSize();
    const int clear = m_pField->isClearButtonEnabled() ? m_pField->height() : 0;
    m_pCount->move(m_pField->width() - m_pCount->width() - clear - 4, (m_pField->height() - m_pCount->height()) / 2);
    m_pField->setTextMargins(0, 0, text.isEmpty() ? 0 : m_pCount->width() + 4, 0);
}

void CTreeFilter::TextChanged(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        if (m_bFiltering)
            EndFilter();
        return;
    }
    Start();
}

void CTreeFilter::Start()
{
    ModelAttached();
    CollectionModel* collection = m_pTree->GetModel();
    if (!collection || m_pField->text().trimmed().isEmpty())
        return;
    if (!m_bFiltering) {
        m_hBefore = m_pTree->GetSelectedItem();
        m_bHadSelection = m_hBefore.isValid();
        m_bFiltering = true;
    }
    CancelJob();
    m_nChangedRows = 0;
    if (!m_pIndex)
        m_pIndex = FilterIndex::Take(collection->Edit().Root(), std::move(m_pPrevious));

    auto job = std::make_shared<Job>();
    m_pJob = job;
    const std::shared_ptr<FilterIndex> index = m_pIndex;
    const QString text = m_pField->text();
    const RecipeFinder::Scope scope = m_pAllTexts->isChecked() ? RecipeFinder::Scope::AllTexts
                                                               : RecipeFinder::Scope::Name;
    QThreadPool::globalInstance()->start([job, index, text, scope] {
        WordStemmer stemmer;
        const FindQuery query = FindQuery::Parse(text, stemmer, true);
        // The postings are built once per picture, those of the other
        // texts only when a find first needs them.
        if (!job->cancel.load())
            index->Build(FilterSegment::NeedsTexts(query, scope));
        FilterIndex::Result result;
        if (!query.IsEmpty() && !job->cancel.load())
            result = index->Find(query, scope, stemmer, &job->cancel);
        std::unique_ptr<FilterTreeModel::Rows> rows;
        if (!result.cancelled && !job->cancel.load())
            rows = FilterTreeModel::Make(*index, result.entries, kMaxShown);
        const std::lock_guard<std::mutex> lock(job->lock);
        job->rows = std::move(rows);
        job->found = qsizetype(result.entries.size());
        job->typos = result.typos;
        job->done = true;
    });
    if (m_pCount->text().isEmpty())
        SetCount(QStringLiteral("…"));
    m_pPoll->start();
}

void CTreeFilter::Poll()
{
    if (!m_pJob) {
        m_pPoll->stop();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_pJob->lock);
        if (!m_pJob->done)
            return;
    }
    std::shared_ptr<Job> job = std::move(m_pJob);
    m_pPoll->stop();
    Show(*job);
}

void CTreeFilter::Show(Job& job)
{
    if (!m_bFiltering || !job.rows)
        return;
    m_nFound = job.found;
    const qsizetype shown = job.rows->recipes;
    m_pResults->setUpdatesEnabled(false);
    m_pModel->Show(std::move(job.rows));
    m_pResults->expandAll();
    m_pResults->setUpdatesEnabled(true);
    // The other texts' postings are built behind the names' first answer,
    // so that "Все тексты", #, есть: and без: find them ready.
    if (m_pIndex && !m_pIndex->AreTextsBuilt() && m_pTextsStarted != m_pIndex.get()) {
        m_pTextsStarted = m_pIndex.get();
        QThreadPool::globalInstance()->start([index = m_pIndex] { index->Build(true); });
    }
    QString count = QString::number(m_nFound);
    if (shown < m_nFound)
        count = QStringLiteral("%1 из %2").arg(shown).arg(m_nFound);
    if (job.typos)
        count += QStringLiteral(" ~");
    SetCount(count);
    if (m_nChooseAfterRun >= 0) {
        const QModelIndex next = m_pModel->RecipeNear(m_nChooseAfterRun);
        m_nChooseAfterRun = -1;
        if (next.isValid())
            m_pResults->setCurrentIndex(next);
    }
    if (!m_pResults->isVisible()) {
        const bool treeHadFocus = m_pTree->hasFocus();
        m_pTree->hide();
        m_pResults->show();
        if (treeHadFocus)
            m_pResults->setFocus();
    }
}

void CTreeFilter::CancelJob()
{
    if (m_pJob)
        m_pJob->cancel.store(true);
    m_pJob.reset();
    m_pPoll->stop();
}

void CTreeFilter::CollectionChanging()
{
    // The next picture shares the postings of what the change leaves alone.
    if (m_pIndex)
        m_pPrevious = std::move(m_pIndex);
    if (!m_bFiltering)
        return;
    CancelJob();
    // Rows shown may name records about to go: none is shown until the
    // filter has run again on the changed collection.
    m_pModel->Clear();
    m_pRerun->start();
}

// A change of some recipe rows, or of a row in place, costs the picture the
// runs it touches; a burst of them (links followed by a rename) or any other
// change a new picture.
void CTreeFilter::RowChanged(const QModelIndex& first, const QModelIndex& last)
{
    CollectionModel* collection = m_pTree->GetModel();
    CollectionFolder* parent = collection ? collection->ParentFolder(first) : nullptr;
    TakeChange(parent && first == last ? FilterIndex::Changed(m_pIndex, *parent, first.row()) : nullptr, false);
}

void CTreeFilter::RowsRemoving(const QModelIndex& parent, int first, int last)
{
    CollectionModel* collection = m_pTree->GetModel();
    CollectionFolder* folder = collection ? collection->Folder(parent) : nullptr;
    TakeChange(folder ? FilterIndex::RecipesRemoved(m_pIndex, *folder, first, last) : nullptr, true);
}

void CTreeFilter::RowsInserted(const QModelIndex& parent, int first, int last)
{
    CollectionModel* collection = m_pTree->GetModel();
    CollectionFolder* folder = collection ? collection->Folder(parent) : nullptr;
    TakeChange(folder ? FilterIndex::RecipesInserted(m_pIndex, *folder, first, last) : nullptr, false);
}

// A recipe moved is taken out of the picture before and put in again after.
void CTreeFilter::RowsMoving(const QModelIndex& parent, int first, int last)
{
    CollectionModel* collection = m_pTree->GetModel();
    CollectionFolder* folder = collection ? collection->Folder(parent) : nullptr;
    std::shared_ptr<FilterIndex> removed = folder ? FilterIndex::RecipesRemoved(m_pIndex, *folder, first, last) : nullptr;
    m_bMoveTaken = removed != nullptr;
    TakeChange(std::move(removed), false);
}

void CTreeFilter::RowsMoved(const QModelIndex& parent, int first, int last, const QModelIndex& destination, int row)
{
    if (!m_bMoveTaken)
        return; // a new picture is taken anyway
    m_bMoveTaken = false;
    if (parent == destination && row > last)
        row -= last - first + 1;
    RowsInserted(destination, row, row + last - first);
}

void CTreeFilter::TakeChange(std::shared_ptr<FilterIndex> changed, bool recordsGo)
{
    if (!changed || m_nChangedRows >= kMaxChangedRows) {
        CollectionChanging();
        return;
    }
    ++m_nChangedRows;
    m_pIndex = std::move(changed);
    if (!m_bFiltering)
        return;
    CancelJob();
    if (recordsGo)
        m_pModel->Clear();
    m_pRerun->start();
}

void CTreeFilter::ResultChosen(const QModelIndex& index)
{
    const QModelIndex source = m_pModel->SourceIndex(index);
    if (!source.isValid())
        return;
    // The pane's expansion stays as it was: the choice is made without
    // opening the books above it.
    const bool autoScroll = m_pTree->hasAutoScroll();
    m_pTree->setAutoScroll(false);
    m_pTree->selectionModel()->setCurrentIndex(source, QItemSelectionModel::ClearAndSelect);
    m_pTree->setAutoScroll(autoScroll);
}

void CTreeFilter::GoToResult()
{
    QModelIndex current = m_pResults->currentIndex();
    if (!current.isValid() && m_pModel && m_pModel->rowCount() > 0) {
        // Enter in the field: the first recipe found.
        current = m_pModel->index(0, 0);
        while (m_pModel->rowCount(current) > 0)
            current = m_pModel->index(0, 0, current);
    }
    const QPersistentModelIndex source = m_pModel ? m_pModel->SourceIndex(current) : QModelIndex();
    if (!source.isValid())
        return;
    m_hBefore = source;
    m_bHadSelection = true;
    EndFilter();
    m_pTree->SelectItem(source);
    m_pTree->scrollTo(source);
    m_pTree->setFocus();
}

void CTreeFilter::EndFilter()
{
    m_nChooseAfterRun = -1;
    CancelJob();
    m_pRerun->stop();
    const bool wasFiltering = m_bFiltering;
    m_bFiltering = false;
    {
        const QSignalBlocker block(m_pField);
        m_pField->clear();
    }
    SetCount(QString());
    if (!wasFiltering)
        return;
    const bool resultsHadFocus = m_pResults->hasFocus();
    m_pResults->hide();
    if (m_pModel)
        m_pModel->Clear();
    m_pTree->show();
    const bool autoScroll = m_pTree->hasAutoScroll();
    m_pTree->setAutoScroll(false);
    if (m_bHadSelection && m_hBefore.isValid())
        m_pTree->selectionModel()->setCurrentIndex(m_hBefore, QItemSelectionModel::ClearAndSelect);
    else
        m_pTree->selectionModel()->clear();
    m_pTree->setAutoScroll(autoScroll);
    if (resultsHadFocus)
        m_pTree->setFocus();
}

bool CTreeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && (m_bFiltering || !m_pField->text().isEmpty())) {
            const bool inField = watched == m_pField;
            EndFilter();
            if (inField)
                m_pTree->setFocus();
            return true;
        }
        // Delete on a recipe found deletes it as in the tree, where it is
        // selected already; the filter then runs again without it.
        if (watched == m_pResults && key->key() == Qt::Key_Delete
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const QModelIndex current = m_pResults->currentIndex();
            if (m_pModel->SourceIndex(current).isValid()) {
                const int ordinal = m_pModel->RecipeOrdinal(current);
                m_pTree->OnDeleteItem();
                // Deleted (the rows shown are gone till the filter runs
                // again): the recipe found next is chosen then, so that the
                // tree's selection is never one the filter hides.
                if (m_pModel->rowCount() == 0 && m_bFiltering) {
                    m_nChooseAfterRun = std::max(ordinal, 0);
                    m_pTree->selectionModel()->clear();
                }
            }
            return true;
        }
        if (watched == m_pField && key->key() == Qt::Key_Down && m_pResults->isVisible()) {
            m_pResults->setFocus();
            if (!m_pResults->currentIndex().isValid() && m_pModel->rowCount() > 0)
                m_pResults->setCurrentIndex(m_pModel->index(0, 0));
            return true;
        }
    }
    if (watched == m_pField && event->type() == QEvent::Resize && !m_pCount->text().isEmpty())
        SetCount(m_pCount->text());
    return QWidget::eventFilter(watched, event);
}
