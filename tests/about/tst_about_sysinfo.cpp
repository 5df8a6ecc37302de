// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and starting the system-information tool from the About box.

#include "about/frmabout.h"
#include "inifixture.h"
#include "platform/programstart.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs frmAbout::StartSysInfo against made-up store entries and a temporary tree of candidate
// tools. The rows carry %DIR% in place of the temporary folder, which does not exist yet when they
// are built; withRoot fills it in just before the store is written. findsTool puts a recording
// starter in place of the real one to see which path is tried, while the realStart cases leave it
// out and launch actual files. Message boxes are scripted throughout, so a failure shows up as a
// recorded text instead of a dialog waiting for a click.
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Records what would be started; a start succeeds when the path names a
// runnable file, as it would for a real start.
class RecordingStarter : public StandIn<platform::ProgramStartService>
{
public:
    // Records the path before judging it, so a failed attempt is listed as well. An empty list
    // therefore means that no start was tried at all.
    bool startDetached(const QString &program) override
    {
        started << program;
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }

    QStringList started;
};

// Builds the two entries the search reads, the tool's full path and the folder that may hold it. A
// null argument leaves its entry out, whereas "PATH=" gives an entry without data, and the two
// lead to different results.
QByteArray toolKeys(const QByteArray &pathValue, const QByteArray &folderValue)
{
    QByteArray ini = "[HKEY_LOCAL_MACHINE]\n";
    if (!pathValue.isNull())
        ini += "SOFTWARE\\Microsoft\\Shared%20Tools\\MSINFO\\" + pathValue + "\n";
    if (!folderValue.isNull())
        ini += "SOFTWARE\\Microsoft\\Shared%20Tools%20Location\\" + folderValue + "\n";
    return ini;
}

// Sets the permissions outright instead of adding to them, so the runnable bit does not depend on
// the umask. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data, bool runnable)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    f.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (runnable)
        perms |= QFile::ExeOwner;
    return f.setPermissions(perms);
}

// A tree of candidate tools under root:
//   bin/tool                  runnable
//   bin/plain                 not runnable
//   folder/MSINFO32.EXE       runnable
//   empty/                    no tool
//   dirtool/MSINFO32.EXE/     a folder in place of the tool
//   noexec/MSINFO32.EXE       not runnable
bool makeTools(const QString &root)
{
    QDir d(root);
    // The nested entry creates a folder bearing the tool's own file name.
    for (const char *sub : {"bin", "folder", "empty", "dirtool/MSINFO32.EXE", "noexec"})
        if (!d.mkpath(sub))
            return false;
    return writeFile(d.filePath("bin/tool"), "#!/bin/sh\n", true)
           && writeFile(d.filePath("bin/plain"), "text\n", false)
           && writeFile(d.filePath("folder/MSINFO32.EXE"), "#!/bin/sh\n", true)
           && writeFile(d.filePath("noexec/MSINFO32.EXE"), "#!/bin/sh\n", false);
}

// Takes the text by value because replace() changes it in place; the row's data stays as it was.
QByteArray withRoot(QByteArray text, const QString &root)
{
    return text.replace("%DIR%", QFile::encodeName(root));
}

} // namespace

class TestSysInfo : public QObject
{
    Q_OBJECT

private slots:
    void findsTool_data();
    void findsTool();
    void staysOpenAfterMessage();
    void realStart_data();
    void realStart();
    void realStartFails_data();
    void realStartFails();
};

void TestSysInfo::findsTool_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("message");

    const QByteArray path = "PATH=%DIR%/bin/tool";
    const QByteArray folder = "MSINFO=%DIR%/folder";
    const QByteArray none;

    QTest::newRow("full path alone") << toolKeys(path, none) << QStringList{"%DIR%/bin/tool"} << false;
    QTest::newRow("full path before folder") << toolKeys(path, folder) << QStringList{"%DIR%/bin/tool"} << false;
    QTest::newRow("full path with its NUL") << toolKeys(path + "\\0", folder) << QStringList{"%DIR%/bin/tool"}
                                            << false;
    QTest::newRow("folder holding the tool") << toolKeys(none, folder) << QStringList{"%DIR%/folder/MSINFO32.EXE"}
                                             << false;
    QTest::newRow("folder with its NUL") << toolKeys(none, folder + "\\0")
                                         << QStringList{"%DIR%/folder/MSINFO32.EXE"} << false;
    // A key that exists without PATH counts like a missing key, so the search moves on to the
    // folder.
    QTest::newRow("first key without the value") << toolKeys("OTHER=x", folder)
                                                 << QStringList{"%DIR%/folder/MSINFO32.EXE"} << false;
    // The slash and 1100 letters make 1101 bytes, over the 1024 that GetKeyValue accepts. It
    // reports false, the same as for a missing value, and the folder gets its turn.
    QTest::newRow("full path too long: folder used")
        << toolKeys("PATH=/" + QByteArray(1100, 'x'), folder) << QStringList{"%DIR%/folder/MSINFO32.EXE"} << false;
    // In this and the next two rows nothing may reach the starter: the file in the folder must
    // prove to be a runnable file before a start is tried. A recorded full path gets no such
    // check.
    QTest::newRow("folder without the tool") << toolKeys(none, "MSINFO=%DIR%/empty") << QStringList{} << true;
    QTest::newRow("folder in place of the tool") << toolKeys(none, "MSINFO=%DIR%/dirtool") << QStringList{} << true;
    QTest::newRow("tool not runnable") << toolKeys(none, "MSINFO=%DIR%/noexec") << QStringList{} << true;
    QTest::newRow("neither value") << toolKeys(none, none) << QStringList{} << true;
    QTest::newRow("no store entries") << QByteArray("[Other]\nx=1\n") << QStringList{} << true;
    // The recorded path is tried as it stands, and the folder is then not consulted.
    QTest::newRow("full path to a missing file") << toolKeys("PATH=%DIR%/bin/missing", folder)
                                                 << QStringList{"%DIR%/bin/missing"} << true;
    QTest::newRow("full path to a plain file") << toolKeys("PATH=%DIR%/bin/plain", folder)
                                               << QStringList{"%DIR%/bin/plain"} << true;
    // A list reads as found but leaves the text untouched, so the empty path itself is handed to
    // the starter and fails there.
    QTest::newRow("full path of another type") << toolKeys("PATH=a, b", folder) << QStringList{""} << true;
    // Empty data makes GetKeyValue throw. The search ends at once with the message, and the folder
    // is not tried although it holds a good tool.
    QTest::newRow("full path with no data") << toolKeys("PATH=", folder) << QStringList{} << true;
}

void TestSysInfo::findsTool()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, started);
    QFETCH(bool, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeTools(dir.path()));
    IniFixture store(dir.filePath("store.ini"), withRoot(ini, dir.path()));
    QVERIFY(store.written());
    // The expected paths carry the same placeholder as the store text and need the same folder put
    // in.
    for (QString &s : started)
        s.replace("%DIR%", dir.path());

    RecordingStarter starter;
    ScriptedMessageBoxes boxes;
    frmAbout about;
    about.StartSysInfo();

    QCOMPARE(starter.started, started);
    if (message) {
        QCOMPARE(boxes.shown.size(), 1);
        const MessageRequest &box = boxes.shown.first();
        QCOMPARE(box.text, Unavailable);
        QCOMPARE(box.title, QStringLiteral("Vorandel"));
        QCOMPARE(box.buttons, MessageRequest::Buttons::Ok);
        QCOMPARE(box.parent, &about);
    } else {
        // Compares the texts rather than a count, so a failure prints the message that was not
        // expected.
        QCOMPARE(boxes.texts(), QStringList{});
    }
}

void TestSysInfo::staysOpenAfterMessage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFixture store(dir.filePath("store.ini"), toolKeys({}, {}));
    QVERIFY(store.written());
    RecordingStarter starter;
    ScriptedMessageBoxes boxes;

    // Allocated with new because WA_DeleteOnClose makes the form delete itself on closing, which a
    // local variable must not do.
    auto *about = new frmAbout;
    about->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmAbout> guard(about);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));

    about->cmdSysInfo->click();
    QVERIFY(about->isVisible());
    // The second click shows that the first message left both the form and its button usable.
    about->cmdSysInfo->click();
    QVERIFY(about->isVisible());
    QCOMPARE(boxes.texts(), (QStringList{Unavailable, Unavailable}));

    about->cmdOK->click();
    QVERIFY(!about->isVisible());
    // Deletion on close is deferred to the event loop, so the pointer clears only after events
    // have been processed.
    QTRY_VERIFY(guard.isNull());
}

void TestSysInfo::realStart_data()
{
    QTest::addColumn<QString>("toolPath");  // below the temporary folder
    QTest::addColumn<QByteArray>("ini");

    QTest::newRow("full path with a blank") << "a b/system info" << toolKeys("PATH=%DIR%/a b/system info", {});
    QTest::newRow("from the folder") << "tools/MSINFO32.EXE" << toolKeys({}, "MSINFO=%DIR%/tools");
}

// Launches a copy of the helper program named by VORANDEL_STANDIN, which leaves a marker file
// holding its argument count. With no recording starter in place, the real start is what gets
// tested.
void TestSysInfo::realStart()
{
    QFETCH(QString, toolPath);
    QFETCH(QByteArray, ini);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tool = dir.filePath(toolPath);
    // QFile::copy does not create missing folders, so the tool's parent has to be made first.
    QVERIFY(QDir().mkpath(QFileInfo(tool).path()));
    QVERIFY(QFile::copy(QStringLiteral(VORANDEL_STANDIN), tool));
    QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    IniFixture store(dir.filePath("store.ini"), withRoot(ini, dir.path()));
    QVERIFY(store.written());

    const QString marker = dir.filePath("started");
    // The child inherits this variable when it is started, so it must be set before StartSysInfo
    // and can be removed right after.
    qputenv("VORANDEL_STANDIN_MARKER", QFile::encodeName(marker));
    ScriptedMessageBoxes boxes;
    frmAbout about;
    about.StartSysInfo();
    qunsetenv("VORANDEL_STANDIN_MARKER");

    QCOMPARE(boxes.texts(), QStringList{});
    // A detached process can't be waited for, so its marker is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QFile f(marker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Started with no arguments: its own name only.
    QCOMPARE(f.readAll(), QByteArray("argc=1\n"));
}

void TestSysInfo::realStartFails_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("plain file") << toolKeys("PATH=%DIR%/bin/plain", {});
    QTest::newRow("folder") << toolKeys("PATH=%DIR%/bin", {});
    QTest::newRow("missing file") << toolKeys("PATH=%DIR%/bin/missing", {});
    // The whole value is taken as one file name, so "tool -x" is looked for as a file and not
    // split into a program and an argument.
    QTest::newRow("path and argument") << toolKeys("PATH=%DIR%/bin/tool -x", {});
    QTest::newRow("empty path") << toolKeys("PATH=a, b", {});
}

// The real starter must report each of these as failed, and the user then sees exactly one
// message.
void TestSysInfo::realStartFails()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeTools(dir.path()));
    IniFixture store(dir.filePath("store.ini"), withRoot(ini, dir.path()));
    QVERIFY(store.written());

    ScriptedMessageBoxes boxes;
    frmAbout about;
    about.StartSysInfo();
    QCOMPARE(boxes.texts(), QStringList{Unavailable});
}

// The form is a widget, so it needs the application object that this macro's main() creates.
QTEST_MAIN(TestSysInfo)
#include "tst_about_sysinfo.moc"
