/*
 * Picks one of three Qt application objects from the raw arguments, since only one may exist and
 * its class fixes what Qt offers. Command-line runs end in RunCli; otherwise CTarvelApp goes
 * through InitInstance, Exec and ExitInstance.
 */
#include "cli/CliCommands.h"
#include "app/TarvelApp.h"
#include "storage/HeapGrowth.h"
#include "res/Version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char* argv[])
{
    HeapGrowth::Configure();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (IsCliInvocation(args))
        SilenceToolkitMessages();
    if (CliNeedsFonts(args)) {
        // Pages are laid out with real fonts, but no window ever shows.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform plugin is chosen in this constructor, so the variable must be set before
        // it.
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tarvel"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TARVEL_VERSION));
        return RunCli(QCoreApplication::arguments());
    }
    if (IsCliInvocation(args)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tarvel"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TARVEL_VERSION));
        return RunCli(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Morvane Software"));
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    QApplication::setApplicationVersion(QStringLiteral(TARVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tarvel"));

    // Declared after app, so it is destroyed first, while Qt is still up.
    CTarvelApp tarvel;
    // Qt has already taken out the options it handles itself, such as -style.
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();
    // "--" only marks the end of the options: what follows are file names.
    files.removeOne(QStringLiteral("--"));
    const bool started = tarvel.InitInstance(files);
    // A failed start skips the event loop and exits with 1, but ExitInstance still runs.
    const int result = started ? tarvel.Exec() : 1;
    tarvel.ExitInstance();
    return result;
}
