#pragma once

#include "commands/CommandTarget.h"
#include "document/DiskWatch.h"
#include "document/DocumentFiles.h"
#include "settings/RecentFileList.h"
#include "search/SearchCriteria.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CChildFrame;
class CMainFrame;
class CTarvelDoc;
class QPrinter;
class RecoverySession;
class QSettings;
class QTimer;
class QTranslator;

// The application: owns the open documents, the recent-file list and the main
// frame; handles New, Open, the recent files, About and Exit.
class CTarvelApp : public QObject, public CommandTarget
{
    Q_OBJECT
public:
    CTarvelApp();
    ~CTarvelApp() override;

    // The running application (null before construction and after destruction).
    static CTarvelApp* Instance();

    // Reads the settings and recent files, creates and shows the main frame and
    // opens the files named on the command line. False ends the program.
    bool InitInstance(const QStringList& files);
    // Runs the application's event loop until the main window closes.
    int Exec();
    // Writes the settings and the recent-file list.
    void ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    const std::vector<std::unique_ptr<CTarvelDoc>>& GetDocuments() const { return m_documents; }
    RecentFileList& GetRecentFiles() { return m_recentFiles; }

    CTarvelDoc* OnFileNew();
    void OnFileOpen();
    // Opens a file as Open does; an already open path activates its window.
    // Returns null (after telling the user why) when the file cannot be read.
    CTarvelDoc* OpenDocumentFile(const QString& path);
    void OnOpenRecentFile(int index);
    void OnAppAbout();
    // Chooses the printer and its options for later printing.
    void OnFilePrintSetup();
    QPrinter& GetPrinter();
    // Asks about every modified document, then closes them all and the main
    // window. False, with nothing closed, when the user cancelled.
    bool OnAppExit();

    // Lists the backups of the document's file and opens the chosen one.
    void OnFileBackups(CTarvelDoc* pDoc);
    // Opens a backup as a new untitled, unmodified collection; null when it
    // cannot be read (the user was told why).
    CTarvelDoc* OpenBackup(const QString& backupPath, const QString& collectionPath);
    bool DoFileSave(CTarvelDoc* pDoc);
    bool DoSaveAs(CTarvelDoc* pDoc);
    // Asks "Save changes to %1?" for a modified document; false on Cancel or
    // when the save failed.
    bool SaveModified(CTarvelDoc* pDoc);
    // Closes the document and all its frames after SaveModified; false when
    // the user kept it open.
    bool CloseDocument(CTarvelDoc* pDoc);
    // Destroys a document whose last frame has gone, without asking.
    void DestroyDocument(CTarvelDoc* pDoc);
    bool HasDocument(const CTarvelDoc* pDoc) const;

    // Search: the dialog preset with the last criteria, then the run over every
    // open collection, results windows included.
    void OnSearch();
    void OnUpdateSearch(CCmdUI& ui) const;
    // Opens the found recipes as a new collection window, or says that none
    // was found (and then numbers no window).
    void RunSearch(SearchCriteria& crit);
    SearchCriteria& GetSearchCriteria() { return m_searchCriteria; }
    // The recipes of every open collection that are nearly the same, found
    // on a worker thread (the collections held meanwhile) and shown in a
    // window of their own; null, after saying so, when there are none.
    QWidget* OnFindDuplicates();
    // Вид > Метки: the tags of the collection with their counts; the one
    // chosen opens its recipes as a results window.
    void OnViewTags(CTarvelDoc* pDoc);
    // The recipes of the collection that carry the tag, as a new results
    // window; null (the user told) when none does.
    CTarvelDoc* ShowTagged(CTarvelDoc* pDoc, const QString& tag);

    // A further frame on the document (New Window).
    CChildFrame* CreateFrame(CTarvelDoc* pDoc);
    std::vector<CChildFrame*> FramesOf(const CTarvelDoc* pDoc) const;
    // Offers the unsaved work of instances that are gone ("Восстановление")
    // and reopens, discards or keeps it as the user chooses. A recovered
    // collection replaces an unmodified window of its file; beside a window
    // of that file with changes of its own, it opens untitled.
    void OfferRecovery();
    // Where this instance keeps its unsaved work (null before InitInstance).
    RecoverySession* GetRecoverySession() const { return m_pRecovery.get(); }

private:
    enum class OpenResult { opened, cancelled, failed };
    using FileJob = std::function<DocumentFiles::Outcome(const ProgressHook&)>;
    // During start-up, a file read that takes longer than this shows the
    // main window, so it is never left unpainted.
    static constexpr int kShowSlowStartAfterMs = 150;

    // The open document of the file at path, if any.
    CTarvelDoc* FindDocument(const QString& path) const;
    // As OpenDocumentFile, telling a cancel from a failure.
    OpenResult OpenFile(const QString& path, CTarvelDoc** ppDoc = nullptr);
    // Runs a read or write on a worker thread under the main window's
    // progress display, where the user may stop it (caption: what is done to which file; failure: the
    // message should the job itself fail to report).
    DocumentFiles::Outcome RunFileWork(const QString& caption, const QString& failure, const FileJob& job);
    void ShowMainFrame();
    // adoptedJournal: the recovery journal a recovered document goes on with.
    CTarvelDoc* AddDocument(std::unique_ptr<CTarvelDoc> doc, const QString& adoptedJournal = QString());
    bool SaveTo(CTarvelDoc* pDoc, const QString& path, bool rebind);
    // Another program changed the file of a document: one without unsaved
    // changes offers to read it again, once the window is back in its own
    // loop (IsBusy) and the file has been quiet for a moment.
    void OnChangedByOther(CTarvelDoc* pDoc);
    void AskAboutChangedFiles();
    void AskToReload(CTarvelDoc* pDoc);
    // Reads the file again into the document, in place (ReloadRecords);
    // false when it was not read (the user was told why) or not taken.
    bool ReloadDocument(CTarvelDoc* pDoc);
    // True while something is under way that a reload must not pull the
    // records from under: a modal dialog, a menu, any event loop nested in
    // the window's own (file work, a page fetch, a drag), records being written.
    bool IsBusy() const;
    void RetitleFrames(CTarvelDoc* pDoc);
    void BindDocumentCommands(CTarvelDoc* pDoc);
    static std::unique_ptr<QSettings> OpenSettings();

    // Qt's own texts in Russian (its dialogs, the standard buttons).
    std::unique_ptr<QTranslator> m_pQtTranslator;
    // Declared first: the documents' recovery files go through it.
    std::unique_ptr<RecoverySession> m_pRecovery;
    CMainFrame* m_pMainFrame = nullptr;
    std::vector<std::unique_ptr<CTarvelDoc>> m_documents;
    RecentFileList m_recentFiles;
    DiskWatch m_diskWatch;
    // Documents whose file another program changed, not yet asked about.
    std::vector<CTarvelDoc*> m_changedByOther;
    QTimer* m_pChangedTimer = nullptr;
    // How long a changed file stays quiet before the question, so that one
    // copy made in several writes is asked about once; also how often a
    // question waiting for the window looks again.
    static constexpr int kChangedQuietMs = 250;
    // The event loop level of the window's own loop: 0 while the caller
    // drives the events itself, 1 within Exec.
    int m_nOwnLoopLevel = 0;
    int m_nUntitledCount = 0;
    SearchCriteria m_searchCriteria;
    qint16 m_nSearchCount = 0;  // results windows opened since start-up
    bool m_bSettingsLoaded = false;
    bool m_bStartingUp = false;
    bool m_bMainFrameShown = false;
};
