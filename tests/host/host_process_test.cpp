// The program as a real process: single instance, arguments, and failure to load the application.
#include <QDir>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A program folder of its own: TolmaroPOS with data/app.so (or without), a runtime folder for the
// single-instance lock and a data folder, so tests never meet a real running register.
class ProgramFolder {
public:
    // A null appLibrary leaves data/ without app.so, which is how a test gets a program that has
    // nothing to load. The checks are EXPECT because a fatal ASSERT returns from its function and
    // gtest does not allow that in a constructor.
    explicit ProgramFolder(const char* appLibrary)
    {
        EXPECT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("data"));
        QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
        // The XDG rules ask for a runtime folder that only its owner can enter, mode 0700; mkpath
        // alone would leave the mode to the umask.
        QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QFile::copy(QStringLiteral(HOST_BINARY), program()));
        if (appLibrary) {
            EXPECT_TRUE(QFile::copy(QString::fromUtf8(appLibrary), dir_.filePath(QStringLiteral("data/app.so"))));
        }
    }

    QString program() const { return dir_.filePath(QStringLiteral("TolmaroPOS")); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Overrides only these variables and keeps the rest of the caller's environment. A failed
    // ASSERT leaves just this method, so the calling test still goes on to its own checks.
    void start(QProcess& process, const QStringList& arguments = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("TOLMARO_DATA_DIR"), path(QStringLiteral("appdata")));
        // The recording application writes here and adds suffixes for its other files:
        // record.txt.services and record.txt.unavailable.
        env.insert(QStringLiteral("RECORD_FILE"), path(QStringLiteral("record.txt")));
        process.setProcessEnvironment(env);
        process.start(program(), arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

private:
    // Removed with its contents on destruction. Tests declare the folder before their QProcess
    // objects, so the processes are destroyed first and the folder outlives them.
    QTemporaryDir dir_;
};

// Waits until the first instance has taken the single-instance lock and opened its socket.
bool waitForServer(const ProgramFolder& folder)
{
    // 100 tries 50 ms apart give about 5 seconds before the wait counts as failed.
    for (int i = 0; i < 100; ++i) {
        if (QFile::exists(folder.path(QStringLiteral("runtime/TolmaroPOS_SingleInstance"))))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Asks politely first, then kills. The wait after kill() lets the process end before its QProcess
// is destroyed; the worst case takes about 10 seconds.
void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

TEST(HostProcess, SecondStartExitsAtOnceWhileFirstKeepsRunning)
{
    ProgramFolder folder(REAL_APP);
    QProcess first;
    folder.start(first);
    ASSERT_TRUE(waitForServer(folder));

    // A second instance that went on to open its own window would never finish by itself.
    QProcess second;
    folder.start(second, {QStringLiteral("--ignored")});
    ASSERT_TRUE(second.waitForFinished(5000));
    // The exit status is checked apart from the code, so a crash cannot pass as a quiet exit.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    stop(first);
}

TEST(HostProcess, LockOfAKilledInstanceDoesNotBlockTheNextStart)
{
    ProgramFolder folder(REAL_APP);
    QProcess crashed;
    folder.start(crashed);
    ASSERT_TRUE(waitForServer(folder));
    ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
    // Collects the killed process, so its pid is gone before the next start looks at what it left
    // behind.
    crashed.waitForFinished(5000);

    QProcess next;
    folder.start(next);
    // Here the timeout is the success: false means the process was still running after 1.5
    // seconds. waitForServer() would prove nothing, as a socket file left by the killed instance
    // could satisfy it at once.
    EXPECT_FALSE(next.waitForFinished(1500)) << "the next start gave up: " << next.readAllStandardError().toStdString();
    EXPECT_EQ(next.state(), QProcess::Running);
    stop(next);
}

TEST(HostProcess, ArgumentsReachTheApplicationInOrder)
{
    ProgramFolder folder(RECORDING_APP);
    QProcess process;
    // Covers a plain option, non-ASCII text, an empty string and an inner space, each of which
    // could be lost or split on the way.
    const QStringList arguments{QStringLiteral("--table"), QStringLiteral("Зал №1"), QString(), QStringLiteral("x y")};
    folder.start(process, arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    QFile record(folder.path(QStringLiteral("record.txt")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // Every argument ends with a newline, so the empty third one shows as a blank line: four
    // arguments, four newlines.
    EXPECT_EQ(QString::fromUtf8(record.readAll()), QStringLiteral("--table\nЗал №1\n\nx y\n"));

    QFile services(folder.path(QStringLiteral("record.txt.services")));
    ASSERT_TRUE(services.open(QIODevice::ReadOnly));
    // The names are joined without a final newline, so the split gives exactly the eight names.
    // Order counts too: registering, removing or moving a service means changing this list.
    EXPECT_EQ(QString::fromUtf8(services.readAll()).split(QLatin1Char('\n')),
              (QStringList{"document_db", "file_dialog", "auth", "cloud_core", "file_storage", "screen_info", "window_control",
                           "functions"}));
}

// The data folder is the user's only, also when an earlier version left it readable; a damaged
// database is left as it was, and the owner is told what happened and what to do.
TEST(HostProcess, ThePrivateDataFolderAndADamagedDatabaseLeftAlone)
{
    ProgramFolder folder(RECORDING_APP);
    const QString data = folder.path(QStringLiteral("appdata"));
    // Also creates appdata itself, so the program meets a data folder that already exists.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/storage")));
    const QString database = data + QStringLiteral("/tolmaro.db");
    QFile damaged(database);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    const QByteArray garbage(8192, 'x');
    damaged.write(garbage);
    damaged.close();
    const QFileDevice::Permissions open = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Access is widened explicitly, since under a strict umask the files could start out private
    // and the later checks would pass without the program doing anything.
    ASSERT_TRUE(QFile::setPermissions(database, QFile::permissions(database) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(data, QFile::permissions(data) | open));

    QProcess process;
    folder.start(process);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    // Qt's group and others bits are 0x0077: none may remain on the folder or on any file.
    EXPECT_EQ(int(QFile::permissions(data)) & 0x0077, 0);
    EXPECT_EQ(int(QFile::permissions(data + QStringLiteral("/storage"))) & 0x0077, 0);
    // Hidden files are included, but subfolders are not entered; storage itself is checked above.
    for (const QFileInfo& file : QDir(data).entryInfoList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(int(file.permissions()) & 0x0077, 0) << file.fileName().toStdString();

    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), garbage);
    QFile unavailable(folder.path(QStringLiteral("record.txt.unavailable")));
    ASSERT_TRUE(unavailable.open(QIODevice::ReadOnly));
    const QString reason = QString::fromUtf8(unavailable.readAll());
    // Each line reads "name: reason", so the prefix ties the message to document_db as the first
    // unavailable service. The Russian texts say "Database", "damaged" and "contact support".
    EXPECT_TRUE(reason.startsWith(QStringLiteral("document_db: База данных "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("повреждена"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("обратитесь в поддержку"))) << reason.toStdString();
}

TEST(HostProcess, NoArgumentsGiveAnEmptyList)
{
    ProgramFolder folder(RECORDING_APP);
    QProcess process;
    folder.start(process);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    QFile record(folder.path(QStringLiteral("record.txt")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The file opens, so the application did run; being empty, it also shows that the program's
    // own path is not passed as an argument.
    EXPECT_TRUE(record.readAll().isEmpty());
}

TEST(HostProcess, MissingOrBrokenApplicationEndsWithExitCodeOne)
{
    struct Case {
        const char* library;
        const char* expectedInError;
    };
    // The first case has no library and the error must name the file; in the second the library is
    // there and the error must name the entry function.
    for (const Case& c : {Case{nullptr, "app.so"}, Case{ENTRYLESS_APP, "tolmaro_app_main"}}) {
        ProgramFolder folder(c.library);
        QProcess process;
        folder.start(process);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardError().contains(c.expectedInError));
    }
}
