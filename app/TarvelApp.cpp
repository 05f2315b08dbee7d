#include "app/TarvelApp.h"

#include "app/ShoppingListDock.h"

#include "app/AboutDlg.h"
#include "storage/ui/BackupsDlg.h"
#include "storage/BackupRotation.h"
#include "ui/AppPrinter.h"
#include "settings/AppSettings.h"
#include "document/BackgroundWork.h"
#include "app/ChildFrame.h"
#include "document/DocumentFiles.h"
#include "ui/FileDialogSetup.h"
#include "document/FileWorkHost.h"
#include "app/MainFrame.h"
#include "recovery/ui/RecoveryDlg.h"
#include "document/DocumentRecovery.h"
#include "recovery/RecoverySession.h"
#include "ui/MessageBox.h"
#include "settings/SettingsStore.h"
#include "document/TarvelDoc.h"
#include "ui/WaitCursor.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "search/RecipeSearch.h"
#include "document/CollectionModel.h"
#include "model/CollectionEdit.h"
#include "search/CollectionDuplicates.h"
#include "search/DuplicatesWindow.h"
#include "search/SearchDlg.h"
#include "search/TagsDlg.h"
#include "find/RecipeTags.h"
#include "tree/LeftView.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <utility>

static CTarvelApp* s_pApp = nullptr;

// Each filter shows its own name; the second parenthesis is the pattern.
static const QString kFileFilters = QStringLiteral("Tarvel Files (*.tvl) (*.tvl);;All Files (*.*) (*)");

CTarvelApp::CTarvelApp()
{
    s_pApp = this;
    connect(&m_diskWatch, &DiskWatch::ChangedByOther, this, &CTarvelApp::OnChangedByOther);
    m_pChangedTimer = new QTimer(this);
    m_pChangedTimer->setSingleShot(true);
    connect(m_pChangedTimer, &QTimer::timeout, this, &CTarvelApp::AskAboutChangedFiles);
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    OnCommand(ID_SEARCH, [this] { OnSearch(); });
    OnCommand(ID_FIND_DUPLICATES, [this] { OnFindDuplicates(); });
    OnUpdateCommand(ID_FIND_DUPLICATES, [this](CCmdUI& ui) { OnUpdateSearch(ui); });
    OnUpdateCommand(ID_SEARCH, [this](CCmdUI& ui) { OnUpdateSearch(ui); });
    for (int i = 0; i < 4; ++i) {
        const int id = ID_FILE_MRU_FILE1 + i;
        OnCommand(id, [this, i] { OnOpenRecentFile(i); });
        OnUpdateCommand(id, [this, i](CCmdUI& ui) { ui.Enable(i < m_recentFiles.Files().size()); });
    }
}

CTarvelApp::~CTarvelApp()
{
    // Frames going down with the main frame must not find it half destroyed.
    delete std::exchange(m_pMainFrame, nullptr);
    // The documents go only now, because the panes that point into their records went down with
    // the main frame.
    m_documents.clear();
    s_pApp = nullptr;
}

CTarvelApp* CTarvelApp::Instance()
{
    return s_pApp;
}

std::unique_ptr<QSettings> CTarvelApp::OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Morvane Software"), QStringLiteral("Tarvel"));
}

bool CTarvelApp::InitInstance(const QStringList& files)
{
    // The interface is Russian whatever the process locale says, and so are
    // the dialogs and buttons Qt draws itself (files, printing, Yes and No).
    m_pQtTranslator = std::make_unique<QTranslator>();
    if (m_pQtTranslator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_pQtTranslator.get());
    {
        auto settings = OpenSettings();
        m_recentFiles.ReadList(*settings);
        LoadSettings(*settings, GetAppSettings(), SettingsEnvironment::Current());
        m_bSettingsLoaded = true;
    }
    m_pRecovery = std::make_unique<RecoverySession>();
    m_pMainFrame = new CMainFrame(this, m_recentFiles);
    connect(m_pMainFrame, &CMainFrame::OpenFileRequested, this, [this](const QString& path) { OpenDocumentFile(path); });
    connect(m_pMainFrame, &CMainFrame::DocumentCloseRequested, this, [this](CTarvelDoc* pDoc) {
        if (HasDocument(pDoc))
            CloseDocument(pDoc);
    });
    connect(m_pMainFrame, &CMainFrame::ExitRequested, this, [this] { OnAppExit(); });

    // Files named on the command line are opened, and their messages shown,
    // before the main window appears: a start that fails at once shows no
    // window. A file that takes longer shows the window, with the progress,
    // while it is read.
    m_bStartingUp = true;
    for (const QString& file : files) {
        if (OpenFile(file) == OpenResult::failed) {
            m_bStartingUp = false;
            AfxMessageBox(QStringLiteral("ProcessShellCommand failed."));
            m_pMainFrame->hide();
            return false;
        }
    }
    m_bStartingUp = false;
    ShowMainFrame();
    // Once the window is up: what was left unsaved by an instance that is gone.
    QTimer::singleShot(0, this, &CTarvelApp::OfferRecovery);
    return true;
}

// Called by InitInstance and by the slow-start timer. Whichever comes first shows the window, and
// the flag makes later calls do nothing.
void CTarvelApp::ShowMainFrame()
{
    if (m_bMainFrameShown)
        return;
    m_bMainFrameShown = true;
    m_pMainFrame->ShowAtStartup(GetAppSettings().m_bMaximized);
}

// Runs job as background work that can be cancelled and hands back its Outcome. An exception
// becomes an Outcome with failure as its message, so callers need no try of their own.
DocumentFiles::Outcome CTarvelApp::RunFileWork(const QString& caption, const QString& failure, const FileJob& job)
{
    DocumentFiles::Outcome outcome;
    BackgroundWork work;
    // Can fire only while Run handles events. As a local it is gone on return, so a start-up file
    // read before the delay is over leaves the window hidden.
    QTimer slowStart;
    if (m_bStartingUp && !m_bMainFrameShown) {
        slowStart.setSingleShot(true);
        connect(&slowStart, &QTimer::timeout, this, [this] { ShowMainFrame(); });
        slowStart.start(kShowSlowStartAfterMs);
    }
    try {
        FileWorkHost::Run(caption, work, [&] { outcome = job(work.Hook()); }, true);
    } catch (...) {
        // The jobs report their own failures; this is only the last resort.
        outcome.message = failure;
    }
    return outcome;
}

int CTarvelApp::Exec()
{
    m_nOwnLoopLevel = QThread::currentThread()->loopLevel() + 1;
    const int result = QApplication::exec();
    m_nOwnLoopLevel = QThread::currentThread()->loopLevel();
    return result;
}

// When InitInstance has not loaded the settings, writing them would put defaults over what is
// stored.
void CTarvelApp::ExitInstance()
{
    if (!m_bSettingsLoaded)
        return;
    auto settings = OpenSettings();
    SaveSettings(*settings, GetAppSettings());
    m_recentFiles.WriteList(*settings);
}

// Takes ownership of doc and returns it as a plain pointer, or null when no frame could be made;
// the document is then already destroyed. adoptedJournal is given only for recovered work.
CTarvelDoc* CTarvelApp::AddDocument(std::unique_ptr<CTarvelDoc> doc, const QString& adoptedJournal)
{
    CTarvelDoc* pDoc = doc.get();
    // An adopted journal is carried on even with autosave off: 0 seconds is then raised to 1.
    // Without one, 0 seconds means that no DocumentRecovery is attached, and SaveTo finds none to
    // notify.
    const int seconds = GetAppSettings().m_nAutosaveSeconds;
    if (m_pRecovery && m_pRecovery->IsReady() && (seconds > 0 || !adoptedJournal.isEmpty()))
        new DocumentRecovery(*pDoc, *m_pRecovery, std::max(seconds, 1), adoptedJournal);
    BindDocumentCommands(pDoc);
    m_documents.push_back(std::move(doc));
    CChildFrame* frame = CreateFrame(pDoc);
    if (!frame) {
        DestroyDocument(pDoc);
        return nullptr;
    }
    return pDoc;
}

void CTarvelApp::BindDocumentCommands(CTarvelDoc* pDoc)
{
    pDoc->OnCommand(ID_FILE_CLOSE, [this, pDoc] { CloseDocument(pDoc); });
    pDoc->OnCommand(ID_FILE_SAVE, [this, pDoc] { DoFileSave(pDoc); });
    pDoc->OnCommand(ID_FILE_SAVE_AS, [this, pDoc] { DoSaveAs(pDoc); });
    pDoc->OnCommand(ID_FILE_BACKUPS, [this, pDoc] { OnFileBackups(pDoc); });
    pDoc->OnUpdateCommand(ID_FILE_BACKUPS, [pDoc](CCmdUI& ui) { ui.Enable(!pDoc->GetPathName().isEmpty()); });
    pDoc->OnCommand(ID_VIEW_TAGS, [this, pDoc] { OnViewTags(pDoc); });
}

CTarvelDoc* CTarvelApp::OnFileNew()
{
    auto doc = std::make_unique<CTarvelDoc>();
    doc->OnNewDocument();
    doc->SetTitle(QStringLiteral("Collection%1").arg(++m_nUntitledCount));
    return AddDocument(std::move(doc));
}

void CTarvelApp::OnFileOpen()
{
    QFileDialog dialog(m_pMainFrame, QStringLiteral("Open"));
    FileDialogSetup::Apply(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(kFileFilters.split(QStringLiteral(";;")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenDocumentFile(dialog.selectedFiles().first());
}

CTarvelDoc* CTarvelApp::OpenDocumentFile(const QString& path)
{
    CTarvelDoc* pDoc = nullptr;
    OpenFile(path, &pDoc);
    return pDoc;
}

CTarvelDoc* CTarvelApp::FindDocument(const QString& path) const
{
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const auto& doc : m_documents)
        if (!doc->GetPathName().isEmpty() && QFileInfo(doc->GetPathName()).absoluteFilePath() == full)
            return doc.get();
    return nullptr;
}

CTarvelApp::OpenResult CTarvelApp::OpenFile(const QString& path, CTarvelDoc** ppDoc)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (CTarvelDoc* open = FindDocument(full)) {
        const auto frames = FramesOf(open);
        if (!frames.empty())
            frames.front()->ActivateFrame();
        if (ppDoc)
            *ppDoc = open;
        return OpenResult::opened;
    }

    auto doc = std::make_unique<CTarvelDoc>();
    const QString name = DocumentFiles::DisplayName(full);
    const auto load = [&](const ProgressHook& progress) {
        // The document is nobody else's until it is added below.
        DocumentFiles::Outcome loaded = DocumentFiles::Load(*doc, full, progress);
        if (loaded.Succeeded())
            doc->PrepareEdits();
        return loaded;
    };
    const DocumentFiles::Outcome outcome =
        RunFileWork(QStringLiteral("Открытие %1").arg(name), QStringLiteral("Failed to open document."), load);
    if (outcome.cancelled)
        return OpenResult::cancelled;
    if (!outcome.message.isEmpty()) {
        AfxMessageBox(outcome.message);
        return OpenResult::failed;
    }
    doc->SetPathName(full);
    doc->SetTitle(name);
    doc->SetModifiedFlag(false);
    m_recentFiles.Add(full);
    CTarvelDoc* pDoc = AddDocument(std::move(doc));
    if (pDoc)
        m_diskWatch.SetSeen(pDoc, full, outcome.stamp);
    // The collection opened, without what of its extras was damaged.
    if (pDoc && !outcome.warning.isEmpty())
        AfxMessageBox(outcome.warning);
    if (ppDoc)
        *ppDoc = pDoc;
    return pDoc ? OpenResult::opened : OpenResult::failed;
}

void CTarvelApp::OnFileBackups(CTarvelDoc* pDoc)
{
    const QString path = pDoc->GetPathName();
    if (path.isEmpty())
        return;
    CBackupsDlg dialog(path, m_pMainFrame);
    if (dialog.exec() == QDialog::Accepted && !dialog.GetChosen().isEmpty())
        OpenBackup(dialog.GetChosen(), path);
}

// The backup becomes a document without a path. It is left out of the recent files and the disk
// watch, and its first save goes to DoSaveAs, because DoFileSave finds no path.
CTarvelDoc* CTarvelApp::OpenBackup(const QString& backupPath, const QString& collectionPath)
{
    auto doc = std::make_unique<CTarvelDoc>();
    const auto load = [&](const ProgressHook& progress) {
        DocumentFiles::Outcome loaded = DocumentFiles::Load(*doc, backupPath, progress);
        if (loaded.Succeeded())
            doc->PrepareEdits();
        return loaded;
    };
    const DocumentFiles::Outcome outcome = RunFileWork(
        QStringLiteral("Открытие %1").arg(DocumentFiles::DisplayName(backupPath)), QStringLiteral("Failed to open document."), load);
    if (outcome.cancelled)
        return nullptr;
    if (!outcome.message.isEmpty()) {
        AfxMessageBox(outcome.message);
        return nullptr;
    }
    // No file of its own: Save As offers the collection's name, so it may be
    // saved over the original.
    const QDateTime time = BackupRotation::TimeOf(backupPath).toLocalTime();
    doc->SetTitle(QStringLiteral("%1 (копия от %2)")
                      .arg(QFileInfo(collectionPath).completeBaseName(),
                           time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    doc->SetModifiedFlag(false);
    return AddDocument(std::move(doc));
}

void CTarvelApp::OnOpenRecentFile(int index)
{
    if (index < 0 || index >= m_recentFiles.Files().size())
        return;
    // Kept as a copy and looked up again for the removal, because the list may change during
    // OpenFile and index would then mean another file.
    const QString path = m_recentFiles.Files().at(index);
    // A cancelled read keeps the file on the list.
    if (OpenFile(path) == OpenResult::failed)
        m_recentFiles.Remove(m_recentFiles.Files().indexOf(path));
}

void CTarvelApp::OnAppAbout()
{
    CAboutDlg about(m_pMainFrame);
    about.exec();
}

QPrinter& CTarvelApp::GetPrinter()
{
    return GetAppPrinter();
}

void CTarvelApp::OnFilePrintSetup()
{
    QPrintDialog dialog(&GetPrinter(), m_pMainFrame);
    // Printing to a file stays on offer: on a machine without a printer it is
    // the only choice, and the list must never be empty.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.exec();
}

bool CTarvelApp::OnAppExit()
{
    // Every modified document is asked about before any is closed: a Cancel,
    // or a save that failed, keeps them all open.
    std::vector<CTarvelDoc*> docs;
    // Plain pointers are gathered first, since m_documents can change while a question is open,
    // and that would break a loop running over it.
    for (const auto& doc : m_documents)
        docs.push_back(doc.get());
    for (CTarvelDoc* pDoc : docs) {
        // A dialog on the way runs events, which may have closed a document.
        if (HasDocument(pDoc) && !SaveModified(pDoc))
            return false;
    }
    while (!m_documents.empty())
        DestroyDocument(m_documents.back().get());
    if (m_pMainFrame)
        m_pMainFrame->CloseWithoutAsking();
    return true;
}

void CTarvelApp::OnSearch()
{
    CSearchDlg dialog(m_pMainFrame);
    dialog.SetCriteria(m_searchCriteria);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CWaitCursor wait;
    dialog.GetCriteria(m_searchCriteria);
    RunSearch(m_searchCriteria);
}

void CTarvelApp::OnUpdateSearch(CCmdUI& ui) const
{
    ui.Enable(!m_documents.empty());
}

// Searches every open document, collections of earlier results included, and puts what was found
// into a new document of its own.
void CTarvelApp::RunSearch(SearchCriteria& crit)
{
    const QString strResults = LoadString(IDS_SEARCH_RESULTS);
    RecipeSearch search(crit, strResults);
    for (const auto& doc : m_documents)
        search.SearchBooks(doc->m_books);
    std::unique_ptr<RcpBookNode> results = search.TakeResults();
    if (!results) {
        AfxMessageBox(LoadString(IDS_NO_RECIPE_FOUND), MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    // A collection that has no file and nothing to save yet.
    auto doc = std::make_unique<CTarvelDoc>();
    doc->m_books.MoveIn(results.release(), nullptr, false);
    // The number is stored back only once the document has its window, so a failed attempt uses
    // none up. With a count of 2 and five recipes found, the title ends in "3 - 5 found".
    const qint16 nNumber = qint16(m_nSearchCount + 1);
    doc->SetTitle(QStringLiteral("%1%2 - %3 found").arg(strResults).arg(nNumber).arg(crit.m_nFound));
    CTarvelDoc* pDoc = AddDocument(std::move(doc));
    if (!pDoc)
        return;
    m_nSearchCount = nNumber;
    // The results book opens at once.
    for (CChildFrame* frame : FramesOf(pDoc)) {
        QTreeView* tree = frame->GetTreePane();
        tree->expand(tree->model()->index(0, 0));
    }
}

QWidget* CTarvelApp::OnFindDuplicates()
{
    std::vector<CTarvelDoc*> docs;
    std::vector<const CollectionFolder*> roots;
    // No edit may change the records while the worker reads them.
    std::vector<std::unique_ptr<CTarvelDoc::RecordsHold>> holds;
    for (const auto& doc : m_documents) {
        docs.push_back(doc.get());
        roots.push_back(&doc->GetModel()->Edit().Root());
        holds.push_back(std::make_unique<CTarvelDoc::RecordsHold>(*doc));
    }
    std::optional<std::vector<CollectionDuplicates::Group>> groups;
    BackgroundWork work;
    try {
        // A cancel stops the comparing itself, which then lets go of the
        // records at once.
        FileWorkHost::Run(QStringLiteral("Поиск похожих рецептов"), work, [&] {
            CollectionDuplicates duplicates;
            duplicates.SetProgress(work.Hook());
            for (const CollectionFolder* root : roots)
                duplicates.AddCollection(*root);
            groups = duplicates.Groups();
        }, true);
    } catch (const std::exception&) {
        holds.clear();
        AfxMessageBox(QStringLiteral("Not enough memory to compare the recipes."), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    holds.clear();
    if (!groups) {
        if (m_pMainFrame)
            m_pMainFrame->statusBar()->showMessage(QStringLiteral("The search for similar recipes was cancelled."));
        return nullptr;
    }
    if (groups->empty()) {
        AfxMessageBox(QStringLiteral("No recipes that are nearly the same were found."), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto* window = new CDuplicatesWindow(docs, std::move(*groups), m_pMainFrame);
    connect(window, &CDuplicatesWindow::RecipeOpened, this, [this](CTarvelDoc* doc, RecipeNode* recipe) {
        if (HasDocument(doc) && m_pMainFrame)
            m_pMainFrame->ShowRecipe(doc, recipe);
    });
    window->show();
    return window;
}

void CTarvelApp::OnViewTags(CTarvelDoc* pDoc)
{
    const std::vector<TagCount> tags = CountTags(pDoc->m_books);
    if (tags.empty()) {
        AfxMessageBox(QStringLiteral("No recipe of this collection has tags."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CTagsDlg dialog(tags, m_pMainFrame);
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedTag().isEmpty() || !HasDocument(pDoc))
        return;
    ShowTagged(pDoc, dialog.SelectedTag());
}

CTarvelDoc* CTarvelApp::ShowTagged(CTarvelDoc* pDoc, const QString& tag)
{
    auto results = std::make_unique<RcpBookNode>();
    results->m_strName = u'#' + tag;
    const int count = CopyTagged(pDoc->m_books, tag, *results);
    if (count == 0) {
        AfxMessageBox(LoadString(IDS_NO_RECIPE_FOUND), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // A collection that has no file and nothing to save yet, as a search's.
    auto doc = std::make_unique<CTarvelDoc>();
    doc->m_books.MoveIn(results.release(), nullptr, false);
    doc->SetTitle(QStringLiteral("#%1 - %2 found").arg(tag).arg(count));
    CTarvelDoc* shown = AddDocument(std::move(doc));
    if (!shown)
        return nullptr;
    for (CChildFrame* frame : FramesOf(shown)) {
        QTreeView* tree = frame->GetTreePane();
        tree->expand(tree->model()->index(0, 0));
    }
    return shown;
}

// Compares addresses and never looks into pDoc, so it can be asked about a document that has
// already been deleted.
bool CTarvelApp::HasDocument(const CTarvelDoc* pDoc) const
{
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [pDoc](const std::unique_ptr<CTarvelDoc>& d) { return d.get() == pDoc; });
}

// Goes to Save As when there is no path or the file is missing or read-only. False means that
// nothing was saved, which SaveModified passes on so that the document stays open.
bool CTarvelApp::DoFileSave(CTarvelDoc* pDoc)
{
    const QString path = pDoc->GetPathName();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isWritable())
        return DoSaveAs(pDoc);
    return SaveTo(pDoc, path, false);
}

bool CTarvelApp::DoSaveAs(CTarvelDoc* pDoc)
{
    QFileDialog dialog(m_pMainFrame, QStringLiteral("Save As"));
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(kFileFilters.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QStringLiteral("tvl"));
    dialog.selectFile(DocumentFiles::ProposedSaveName(*pDoc));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return SaveTo(pDoc, dialog.selectedFiles().first(), true);
}

bool CTarvelApp::SaveTo(CTarvelDoc* pDoc, const QString& path, bool rebind)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // Over its own file a save replaces only a version the window has seen,
    // or one the user agreed to replace.
    const bool ownFile = m_diskWatch.Knows(pDoc) && full == QFileInfo(pDoc->GetPathName()).absoluteFilePath();
    // Over another name, what the user chose to write over: no file, or the
    // one the file dialog asked about. An import may be making or changing
    // that collection meanwhile.
    FileStamp expected = ownFile ? m_diskWatch.Seen(pDoc) : FileStamp::Of(full);
    DocumentFiles::Outcome outcome;
    quint64 changesAtStart = 0;
    for (;;) {
        if (FileStamp::Of(full) != expected) {
            const QString question =
                QStringLiteral("The file %1 was changed by another program. Replace it with this version?")
                    .arg(DocumentFiles::DisplayName(full));
            switch (AfxMessageBox(question, MB_YESNOSAVEAS | MB_ICONQUESTION)) {
            case IDYES: expected = FileStamp::Of(full); break;
            case IDSAVEAS: return DoSaveAs(pDoc);
            default: return false;
            }
        }
        // The file holds the records as they are now, an open label editor's
        // text included; the window takes no input and the records refuse every
        // edit until the write ends.
        CTarvelDoc::RecordsHold hold(*pDoc);
        changesAtStart = pDoc->ChangeCount();
        DocumentFiles::SaveChecks checks;
        checks.backupCount = GetAppSettings().m_nBackupCount;
        checks.expected = &expected;
        const auto save = [&](const ProgressHook& progress) {
            return DocumentFiles::Save(*pDoc, path, progress, checks);
        };
        outcome = RunFileWork(QStringLiteral("Сохранение %1").arg(DocumentFiles::DisplayName(path)),
                              QStringLiteral("Failed to save document."), save);
        // Changed again between the question and the save.
        if (!outcome.changedOnDisk)
            break;
    }
    if (outcome.cancelled)
        return false;
    if (!outcome.message.isEmpty()) {
        AfxMessageBox(outcome.message);
        return false;
    }
    DocumentFiles::Saved(*pDoc, outcome);
    m_diskWatch.SetSeen(pDoc, full, outcome.stamp);
    if (!outcome.warning.isEmpty() && m_pMainFrame)
        m_pMainFrame->statusBar()->showMessage(outcome.warning);
    // Whatever changed meanwhile is not in the file.
    if (pDoc->ChangeCount() == changesAtStart)
        pDoc->SetModifiedFlag(false);
    if (rebind) {
        pDoc->SetPathName(full);
        pDoc->SetTitle(DocumentFiles::DisplayName(full));
        m_recentFiles.Add(full);
        RetitleFrames(pDoc);
    }
    if (auto* recovery = pDoc->findChild<DocumentRecovery*>(QString(), Qt::FindDirectChildrenOnly))
        recovery->Saved();
    return true;
}

void CTarvelApp::OnChangedByOther(CTarvelDoc* pDoc)
{
    if (std::find(m_changedByOther.begin(), m_changedByOther.end(), pDoc) == m_changedByOther.end())
        m_changedByOther.push_back(pDoc);
    m_pChangedTimer->start(kChangedQuietMs);
}

bool CTarvelApp::IsBusy() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    if (QThread::currentThread()->loopLevel() > m_nOwnLoopLevel)
        return true;
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [](const std::unique_ptr<CTarvelDoc>& d) { return d->IsHeld(); });
}

void CTarvelApp::AskAboutChangedFiles()
{
    // A command in the middle of its dialog may hold rows or records of the
    // document; the question waits until it is over.
    if (IsBusy()) {
        m_pChangedTimer->start(kChangedQuietMs);
        return;
    }
    const std::vector<CTarvelDoc*> docs = std::exchange(m_changedByOther, {});
    for (CTarvelDoc* pDoc : docs) {
        // An earlier question's answer may have closed it.
        if (HasDocument(pDoc))
            AskToReload(pDoc);
    }
}

void CTarvelApp::AskToReload(CTarvelDoc* pDoc)
{
    // Unsaved changes are asked about when they are saved; a file that is
    // gone has nothing to read.
    const QString path = pDoc->GetPathName();
    if (!m_diskWatch.IsChangedByOther(pDoc) || pDoc->IsModified() || !QFileInfo::exists(path))
        return;
    const QString question =
        QStringLiteral("The file %1 was changed by another program. Reload it?").arg(DocumentFiles::DisplayName(path));
    const int answer = AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION);
    if (!HasDocument(pDoc))
        return;
    if (answer == IDYES && !pDoc->IsModified() && ReloadDocument(pDoc))
        return;
    // Whatever the file became while the question was open is part of the
    // same change: it is not asked about again.
    m_diskWatch.LetBe(pDoc);
}

bool CTarvelApp::ReloadDocument(CTarvelDoc* pDoc)
{
    const QString path = pDoc->GetPathName();
    auto read = std::make_unique<RcpBookList>();
    const auto load = [&](const ProgressHook& progress) { return DocumentFiles::Load(*read, path, progress); };
    const DocumentFiles::Outcome outcome = RunFileWork(
        QStringLiteral("Перезагрузка %1").arg(DocumentFiles::DisplayName(path)), QStringLiteral("Failed to open document."), load);
    if (outcome.cancelled)
        return false;
    if (!outcome.message.isEmpty()) {
        AfxMessageBox(outcome.message);
        return false;
    }
    // The window took no input meanwhile, but it is looked at all the same.
    if (!HasDocument(pDoc) || pDoc->IsModified() || !pDoc->ReloadRecords(std::move(read)))
        return false;
    pDoc->m_keptChunks = outcome.kept;
    m_diskWatch.SetSeen(pDoc, path, outcome.stamp);
    return true;
}

// True means that the document may be closed, not that it was saved: No gives true as well, and
// Yes passes on whether the save worked.
bool CTarvelApp::SaveModified(CTarvelDoc* pDoc)
{
    if (!pDoc->IsModified())
        return true;
    const QString name = pDoc->GetPathName().isEmpty() ? pDoc->GetTitle()
                                                       : DocumentFiles::DisplayName(pDoc->GetPathName());
    switch (AfxMessageBox(QStringLiteral("Save changes to %1?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES: return DoFileSave(pDoc);
    case IDNO: return true;
    default: return false;
    }
}

bool CTarvelApp::CloseDocument(CTarvelDoc* pDoc)
{
    if (!SaveModified(pDoc))
        return false;
    DestroyDocument(pDoc);
    return true;
}

void CTarvelApp::DestroyDocument(CTarvelDoc* pDoc)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [pDoc](const std::unique_ptr<CTarvelDoc>& d) { return d.get() == pDoc; });
    if (it == m_documents.end())
        return;
    // The shopping list lets go of its records, and keeps to its file.
    if (m_pMainFrame)
        m_pMainFrame->GetShoppingList()->Closing(pDoc);
    // Frames go first: their panes hold pointers into the records.
    for (CChildFrame* frame : FramesOf(pDoc)) {
        frame->DestroyWithoutAsking();
        delete frame;
    }
    m_diskWatch.Forget(pDoc);
    m_changedByOther.erase(std::remove(m_changedByOther.begin(), m_changedByOther.end(), pDoc),
                           m_changedByOther.end());
    std::unique_ptr<CTarvelDoc> doomed = std::move(*it);
    m_documents.erase(it);
    doomed.reset();
    if (m_pMainFrame)
        m_pMainFrame->UpdateFrameTitle();
}

CChildFrame* CTarvelApp::CreateFrame(CTarvelDoc* pDoc)
{
    if (!m_pMainFrame)
        return nullptr;
    return m_pMainFrame->CreateChildFrame(pDoc);
}

std::vector<CChildFrame*> CTarvelApp::FramesOf(const CTarvelDoc* pDoc) const
{
    return m_pMainFrame ? m_pMainFrame->FramesOf(pDoc) : std::vector<CChildFrame*>();
}

void CTarvelApp::RetitleFrames(CTarvelDoc* pDoc)
{
    if (m_pMainFrame)
        m_pMainFrame->RetitleFrames(pDoc);
}

void CTarvelApp::OfferRecovery()
{
    if (!m_pRecovery)
        return;
    QStringList notes;
    if (!m_pRecovery->IsReady())
        notes << m_pRecovery->Failure();
    std::vector<RecoveryLeftovers::Entry> entries =
        m_pRecovery->IsReady() ? RecoveryLeftovers::Find(m_pRecovery->Folder(), m_pRecovery->Id(), &notes)
                               : std::vector<RecoveryLeftovers::Entry>();
    // Said once, in one message: what of the recovery folder is not used.
    if (!notes.isEmpty() && m_pMainFrame) {
        QString message = notes.first();
        if (notes.size() > 1)
            message += QStringLiteral(" (%1 more like it)").arg(notes.size() - 1);
        m_pMainFrame->statusBar()->showMessage(message);
    }
    if (entries.empty())
        return;
    CRecoveryDlg dialog(entries, m_pMainFrame);
    dialog.exec();
    switch (dialog.GetChoice()) {
    case CRecoveryDlg::later:
        return;
    case CRecoveryDlg::discard:
        for (size_t chosen : dialog.GetChosen())
            RecoveryLeftovers::Discard(entries[chosen]);
        return;
    case CRecoveryDlg::restore:
        break;
    }
    // The entries not chosen stay for the next start.
    QStringList lost;
    for (size_t chosen : dialog.GetChosen()) {
        const RecoveryLeftovers::Entry& entry = entries[chosen];
        const JournalEncoder::Header& header = entry.scan.header;
        if (!entry.scan.headerRead) {
            lost << entry.scan.damage;
            RecoveryLeftovers::Discard(entry);
            continue;
        }
        auto doc = std::make_unique<CTarvelDoc>();
        JournalReader::Result result;
        bool baseMissing = false;
        bool fileMatches = false;
        const QString name = header.path.isEmpty() ? header.title : DocumentFiles::DisplayName(header.path);
        const auto recover = [&](const ProgressHook&) {
            // The document is nobody else's until it is added below.
            result = RecoveryLeftovers::Recover(entry, doc->m_books, &baseMissing);
            fileMatches = RecoveryLeftovers::FileMatchesBase(entry);
            doc->PrepareEdits();
            return DocumentFiles::Outcome();
        };
        const DocumentFiles::Outcome outcome = RunFileWork(QStringLiteral("Восстановление %1").arg(name),
                                                           QStringLiteral("Failed to open document."), recover);
        if (!outcome.message.isEmpty() || !result.headerRead) {
            // Kept as it is for the next start.
            lost << QStringLiteral("%1: %2").arg(name, outcome.message.isEmpty() ? result.damage : outcome.message);
            continue;
        }
        if (!result.damage.isEmpty())
            lost << QStringLiteral("%1: %2").arg(name, result.damage);
        // Without the saved version the window must not be saved over the
        // file: it gets no file name, so a save asks for one. Nor when the
        // file named is not the one the base was made from: a header names
        // whatever its bytes say.
        QString path = baseMissing || !fileMatches ? QString() : header.path;
        // One window per file: the recovered collection takes the place of
        // a window of the same file that has nothing unsaved (the file named
        // on the command line, read before the offer). One with changes of
        // its own is left alone, and the recovered one opens untitled, so the
        // two never save over each other.
        if (CTarvelDoc* same = path.isEmpty() ? nullptr : FindDocument(path)) {
            if (same->IsModified())
                path.clear();
            else
                DestroyDocument(same);
        }
        doc->SetPathName(path);
        doc->SetTitle(name);
        doc->SetModifiedFlag(true);
        const QString journal = m_pRecovery->NewJournalPath();
        const bool adopted = RecoveryLeftovers::Adopt(entry, result.wholeLength, journal);
        AddDocument(std::move(doc), adopted ? journal : QString());
    }
    if (!lost.isEmpty())
        AfxMessageBox(lost.join(QLatin1Char('\n')), MB_OK | MB_ICONEXCLAMATION, m_pMainFrame);
}
