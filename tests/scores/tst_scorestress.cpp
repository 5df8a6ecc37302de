// SPDX-License-Identifier: GPL-3.0-or-later
// The score file under stress: many copies of the game writing at once, a
// writer killed at any moment, files that are not ours, and names made of
// everything a player could type.

#include "enginefixture.h"

#include "support/scripted.h"
#include "scores/scoresmodel.h"
#include "scores/scorestore.h"
#include "platform/workingfolder.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <dirent.h>
#include <cstring>
#include <sys/file.h>
#include <utime.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scorefixture;

namespace {

const QString ReadOnly = QStringLiteral("il est en lecture seule");
const QString CannotCreate = QStringLiteral("il ne peut pas être créé");
const QString CannotRead = QStringLiteral("il ne peut pas être lu");
const QString NotAFile = QStringLiteral("ce n'est pas un fichier ordinaire");
const QString WalUnwritable = QStringLiteral("il est au format WAL, qui ne peut être lu que si son dossier est accessible en écriture");

QString integrityOf(const QString &path)
{
    Db db(path);
    const QList<QVariantList> rows = db.rows(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    for (const QVariantList &row : rows)
        lines << row.value(0).toString();
    return lines.isEmpty() ? QStringLiteral("<no answer: ") + db.error() + QLatin1Char('>') : lines.join('\n');
}

// Complete lines only: a line without its newline was cut by the kill.
QStringList completeLines(const QByteArray &out)
{
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    lines.removeLast();  // what follows the last newline, empty when the output ended with one
    return lines;
}

QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Runs the writer's sequence of operations on the store of `directory`, as an
// unprivileged user when `unprivileged` and the tests run as root (root may
// write anything, so read-only files mean nothing to it). Empty on a failure
// to run it.
QStringList runOps(const QString &directory, const QStringList &ops, bool unprivileged, bool *skipped)
{
    *skipped = false;
    QProcess writer;
    const bool dropRights = unprivileged && runAsOrdinaryUser(writer);
    writer.start(QStringLiteral(SCORE_WRITER), QStringList{directory, QStringLiteral("x"), QStringLiteral("ops")} + ops);
    if (!writer.waitForFinished(60000)) {
        writer.kill();
        writer.waitForFinished();
        qWarning("the writer did not finish");
        return {};
    }
    if (dropRights && writer.exitCode() == 125) {
        *skipped = true;
        return {};
    }
    if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0) {
        qWarning("writer ended with %d: %s", writer.exitCode(), writer.readAllStandardError().constData());
        return {};
    }
    return completeLines(writer.readAllStandardOutput());
}

// The expected outcome of one operation: "ok N" for a success listing N rows,
// or the reason its failure must give.
struct Outcome
{
    QString op;
    bool ok = false;
    int rows = 0;
    QString reason;
};

// Sends one command to a process and gives the line it answers.
QString answer(QProcess &process, const QByteArray &command)
{
    process.write(command + '\n');
    QByteArray line;
    while (!line.endsWith('\n') && process.state() == QProcess::Running
           && (process.canReadLine() || process.waitForReadyRead(30000)))
        line += process.readLine();
    return QString::fromUtf8(line).trimmed();
}

// Whether strace can trace processes here; the tests that watch system calls
// are skipped where it cannot.
bool straceWorks()
{
    QProcess probe;
    probe.start(QStringLiteral("strace"), {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// The lines strace wrote, once the traced process has ended.
QStringList traceLines(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The time a traced sleep asked for, in milliseconds, or -1 when the line is
// no sleep.
double sleepOf(const QString &line)
{
    static const QRegularExpression sleep(QStringLiteral(
        R"((?:clock_nanosleep|nanosleep)\(.*\{tv_sec=(\d+), tv_nsec=(\d+)\})"));
    const QRegularExpressionMatch match = sleep.match(line);
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toDouble() * 1000 + match.captured(2).toDouble() / 1e6;
}

} // namespace

using Setup = std::function<void(const WorkDir &)>;
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(QList<Outcome>)

class TestScoreStress : public QObject
{
    Q_OBJECT

    Engines m_engines;

private slots:
    void initTestCase() { m_engines.start(); }
    void cleanupTestCase() { m_engines.stop(); }
    void manyProcessesAppendingAtOnceLoseNothing_data() { Engines::addRows(); }
    void manyProcessesAppendingAtOnceLoseNothing();
    void killedWriterLosesNoConfirmedScore();
    void leftoverJournalIsRolledBack_data();
    void leftoverJournalIsRolledBack();
    void viewerWaitsOnlyAMomentForAnotherCopy_data();
    void viewerWaitsOnlyAMomentForAnotherCopy();
    void playerIsAnsweredAtOnceWhileTheFileIsHeld_data();
    void playerIsAnsweredAtOnceWhileTheFileIsHeld();
    void foreignFileIsReportedEveryTimeAndLeftAlone_data();
    void foreignFileIsReportedEveryTimeAndLeftAlone();
    void namesComeBackAsTyped_data();
    void namesComeBackAsTyped();
    void deletedWorkingFolderSendsNothingElsewhere_data();
    void deletedWorkingFolderSendsNothingElsewhere();
    void folderNameThatIsNotUtf8Works();
    void staleTemporaryFilesAreRemoved();
    void copiesKilledWhileCreatingTheFileLeaveNothingBehind();
    void everyChangeReachesTheDiskBeforeItIsDone_data();
    void everyChangeReachesTheDiskBeforeItIsDone();
    void storedTextsOfAnyLengthShowBounded_data();
    void storedTextsOfAnyLengthShowBounded();
    void pageOfHugeTextsIsReadBounded();
};

// Every copy finds no table (no file, or no table on the server) and
// makes it; for the server each copy reads the setting from the game's
// settings file.
void TestScoreStress::manyProcessesAppendingAtOnceLoseNothing()
{
    QFETCH(Engine, engine);
    REQUIRE_ENGINE(m_engines, engine);
    WorkDir work;  // no file yet: every process finds it missing
    m_engines.storeOf(engine);
    GameSettings settings;
    if (engine == Engine::Server)
        settings.setServer(m_engines.server().conninfo());
    const QString where = engine == Engine::File ? work.path() : QStringLiteral("-");
    const int processes = 8;
    const int perProcess = 200;
    std::vector<std::unique_ptr<QProcess>> appenders;
    for (int p = 0; p < processes; ++p) {
        appenders.push_back(std::make_unique<QProcess>());
        appenders.back()->setProcessEnvironment(settings.environment());
        appenders.back()->start(QStringLiteral(SCORE_APPENDER),
                                {where, QStringLiteral("P%1").arg(p), QString::number(perProcess)});
    }
    for (int p = 0; p < processes; ++p) {
        QProcess &appender = *appenders[static_cast<std::size_t>(p)];
        QVERIFY(appender.waitForFinished(120000));
        QCOMPARE(appender.exitStatus(), QProcess::NormalExit);
        QVERIFY2(appender.exitCode() == 0, appender.readAllStandardOutput().constData());
    }

    // The file made by the first one is the file all of them used.
    if (engine == Engine::File) {
        QCOMPARE(work.entries(), QStringList{QStringLiteral("Vorandel.mdb")});
        QCOMPARE(integrityOf(work.file()), QStringLiteral("ok"));
    } else {
        QVERIFY(work.entries().isEmpty());
    }
    const QList<QVariantList> rows = m_engines.rowsOf(engine, work);
    QCOMPARE(rows.size(), processes * perProcess);
    QSet<qint64> ids;
    QSet<QString> pairs;
    for (const QVariantList &row : rows) {
        ids.insert(row[0].toLongLong());
        pairs.insert(row[1].toString() + QLatin1Char('/') + row[2].toString());
        QCOMPARE(row[3].toString(), row[2].toString());
        QCOMPARE(row[4].toString(), QStringLiteral("20*10"));
    }
    QCOMPARE(ids.size(), processes * perProcess);
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < perProcess; ++i)
            QVERIFY2(pairs.contains(QStringLiteral("P%1/%2").arg(p).arg(i)), qPrintable(QStringLiteral("P%1/%2").arg(p).arg(i)));
}

void TestScoreStress::killedWriterLosesNoConfirmedScore()
{
    WorkDir work;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("delays drawn from seed %u", seed);
    QRandomGenerator delays(seed);

    QMap<QString, int> storedPerRound;  // rows each earlier round left
    int journalsLeft = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        const QString tag = QStringLiteral("R%1").arg(round);
        QProcess writer;
        writer.start(QStringLiteral(SCORE_WRITER), {work.path(), tag, QStringLiteral("loop")});
        QVERIFY(writer.waitForStarted());
        QThread::msleep(delays.bounded(201));
        writer.kill();  // SIGKILL
        QVERIFY(writer.waitForFinished(30000));
        const QStringList lines = completeLines(writer.readAllStandardOutput());
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(QLatin1StringView("ECHEC")), qPrintable(tag + QLatin1Char(' ') + line));
        const int confirmed = int(lines.size());
        if (!QFileInfo::exists(work.file()))
            continue;  // killed before it made the file: nothing to look at yet
        if (QFileInfo::exists(work.file() + QStringLiteral("-journal")))
            ++journalsLeft;

        // The next look at the table goes through the store, as the score
        // viewer's would, before anything else has touched the file.
        ScriptedMessageBoxes boxes;
        ScoreStore store;
        bool ok = false;
        const QList<ScoreRow> listed = store.ListScores(&ok);
        QVERIFY2(ok, qPrintable(tag + QStringLiteral(": ") + store.errorMessage()));
        QCOMPARE(integrityOf(work.file()), QStringLiteral("ok"));

        // The writer appends 0, 1, 2, ... in turn: what it confirmed is there,
        // and at most the one row it was killed after writing besides.
        QMap<QString, QList<int>> byTag;
        for (const ScoreRow &row : listed)
            byTag[row.Nom].append(row.Prenom.toInt());
        QList<int> mine = byTag.value(tag);
        std::sort(mine.begin(), mine.end());
        QVERIFY2(mine.size() == confirmed || mine.size() == confirmed + 1,
                 qPrintable(QStringLiteral("%1: %2 confirmed, %3 stored").arg(tag).arg(confirmed).arg(mine.size())));
        for (int i = 0; i < mine.size(); ++i)
            QCOMPARE(mine[i], i);
        // Nothing of the earlier rounds went away or came twice.
        for (auto it = storedPerRound.cbegin(); it != storedPerRound.cend(); ++it)
            QCOMPARE(byTag.value(it.key()).size(), it.value());
        storedPerRound[tag] = int(mine.size());
        QVERIFY(boxes.shown.isEmpty());
    }
    qInfo("%d of %d kills left a journal behind", journalsLeft, rounds);

    // And the store goes on writing to the same file.
    ScoreStore store;
    QVERIFY2(store.AppendScore(QStringLiteral("Après"), QStringLiteral("Tout"), 1, 20, 10), qPrintable(store.errorMessage()));
    QCOMPARE(integrityOf(work.file()), QStringLiteral("ok"));
}

void TestScoreStress::leftoverJournalIsRolledBack_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("list") << "list";
    QTest::newRow("append") << "append";
    QTest::newRow("clear") << "clear";
}

// A copy of the game killed in the middle of a transaction whose pages had
// already reached the file: the next operation, whichever it is, rolls the
// file back to its last committed state.
void TestScoreStress::leftoverJournalIsRolledBack()
{
    QFETCH(QString, op);
    WorkDir work;
    const QList<QVariantList> committed{
        {QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")},
        {QStringLiteral("Martin"), QStringLiteral("Paul"), 30, QStringLiteral("40*25")},
        {QStringLiteral("Petit"), QStringLiteral("Zoé"), 2, QStringLiteral("5*5")},
    };
    makeScoreFile(work.file(), committed);
    const QList<QVariantList> before = storedRows(work.file());
    QCOMPARE(before.size(), 3);

    QProcess holder;
    QVERIFY(startHolder(holder, QStringLiteral(SCORE_WRITER), work.path(), QStringLiteral("Fantôme")));
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(work.file() + QStringLiteral("-journal")));

    ScriptedMessageBoxes boxes;
    ScoreStore store;
    if (op == QLatin1StringView("list")) {
        bool ok = false;
        const QList<ScoreRow> rows = store.ListScores(&ok);
        QVERIFY2(ok, qPrintable(store.errorMessage()));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].Nom, QStringLiteral("Martin"));
        QCOMPARE(rows[0].Score, 30);  // not the uncommitted 1030
    } else if (op == QLatin1StringView("append")) {
        QVERIFY2(store.AppendScore(QStringLiteral("Neuf"), QStringLiteral("Après"), 12, 20, 10),
                 qPrintable(store.errorMessage()));
    } else {
        QVERIFY2(store.ClearScores(), qPrintable(store.errorMessage()));
    }
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(store.errorMessage().isEmpty());

    QCOMPARE(integrityOf(work.file()), QStringLiteral("ok"));
    const QList<QVariantList> after = storedRows(work.file());
    if (op == QLatin1StringView("list")) {
        QCOMPARE(after, before);
    } else if (op == QLatin1StringView("append")) {
        QCOMPARE(after.size(), 4);
        QCOMPARE(after.mid(0, 3), before);
        QCOMPARE(after[3][1].toString(), QStringLiteral("Neuf"));
    } else {
        QVERIFY(after.isEmpty());
    }
    QCOMPARE(work.entries(), QStringList{QStringLiteral("Vorandel.mdb")});
}

void TestScoreStress::viewerWaitsOnlyAMomentForAnotherCopy_data()
{
    QTest::addColumn<bool>("writerAlive");
    QTest::newRow("writer alive, holding the file") << true;
    QTest::newRow("writer killed, its journal left") << false;
}

// The viewer's listing, in a process of its own watched from outside, while
// another copy of the game is in the middle of a transaction. While that copy
// lives, each listing and each page fails without touching the file, the
// first after a moment and the others at once, and the rows read before stay;
// the file is never opened for writing for a journal that a live writer
// holds. Once it is killed, one connection that may write plays its journal
// back, once.
void TestScoreStress::viewerWaitsOnlyAMomentForAnotherCopy()
{
    QFETCH(bool, writerAlive);
    if (!straceWorks())
        QSKIP("strace cannot trace processes here");

    WorkDir work;
    QList<QVariantList> committed;
    const int rows = 3 * ScoresModel::PageSize + 10;
    for (int i = 0; i < rows; ++i)
        committed.append({QStringLiteral("Nom%1").arg(i), QStringLiteral("P"), i, QStringLiteral("20*10")});
    makeScoreFile(work.file(), committed);

    const QString trace = QDir(QDir::tempPath()).filePath(QStringLiteral("vorandel-viewer-%1.txt").arg(::getpid()));
    const auto removeTrace = qScopeGuard([&] { QFile::remove(trace); });
    QProcess viewer;
    viewer.start(QStringLiteral("strace"),
                 {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                  QStringLiteral("trace=openat,nanosleep,clock_nanosleep,write"), QStringLiteral(SCORE_WRITER),
                  work.path(), QStringLiteral("x"), QStringLiteral("viewer")});
    QVERIFY(viewer.waitForStarted());
    const auto endViewer = qScopeGuard([&] {
        viewer.kill();
        viewer.waitForFinished();
    });
    QCOMPARE(answer(viewer, "list"), QStringLiteral("list ok %1").arg(rows));

    QProcess holder;
    QVERIFY(startHolder(holder, QStringLiteral(SCORE_WRITER), work.path(), QStringLiteral("Fantôme")));
    const auto endHolder = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    if (!writerAlive) {
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
    }
    QVERIFY(QFileInfo::exists(work.file(QStringLiteral("Vorandel.mdb-journal"))));
    const QByteArray fileHeld = bytesOf(work.file());
    const QByteArray journalHeld = bytesOf(work.file(QStringLiteral("Vorandel.mdb-journal")));

    const QString busy = QStringLiteral("list ECHEC ") + leadOf(QStringLiteral("list"))
                         + QDir::toNativeSeparators(work.file())
                         + QStringLiteral(" » : il est utilisé par un autre programme.");
    for (int activation = 0; activation < 4; ++activation)
        QCOMPARE(answer(viewer, "list"), writerAlive ? busy : QStringLiteral("list ok %1").arg(rows));
    // A view scrolled over every row: the first page was read before.
    QCOMPARE(answer(viewer, "rows"), QStringLiteral("rows %1").arg(writerAlive ? ScoresModel::PageSize : rows));
    if (writerAlive) {
        QCOMPARE(bytesOf(work.file()), fileHeld);
        QCOMPARE(bytesOf(work.file(QStringLiteral("Vorandel.mdb-journal"))), journalHeld);
    } else {
        QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("Vorandel.mdb-journal"))));
    }
    // The trace is complete once the viewer has ended.
    viewer.closeWriteChannel();
    QVERIFY(viewer.waitForFinished(30000));
    QCOMPARE(viewer.exitCode(), 0);

    // What the viewer did after its first listing: how long it asked to
    // sleep waiting for the file, and how often it opened the file so that
    // it may write.
    double slept = 0;
    int writableOpens = 0;
    bool listed = false;
    for (const QString &line : traceLines(trace)) {
        if (!listed) {
            listed = line.contains(QLatin1StringView(" write(1, \"list ok"));
            continue;
        }
        if (const double ms = sleepOf(line); ms >= 0)
            slept += ms;
        if (line.contains(QLatin1StringView("openat(")) && line.contains(QLatin1StringView("Vorandel.mdb\""))
            && line.contains(QLatin1StringView("O_RDWR")))
            ++writableOpens;
    }
    QVERIFY2(listed, "the trace does not show the first listing");
    qInfo("waited %.0f ms in all, opened the file %d times to write", slept, writableOpens);
    if (writerAlive) {
        QVERIFY2(slept > 0 && slept <= ScoresModel::ListingBusyTimeout, qPrintable(QString::number(slept)));
        QCOMPARE(writableOpens, 0);
    } else {
        QCOMPARE(slept, 0.0);
        QCOMPARE(writableOpens, 1);
    }
}

void TestScoreStress::playerIsAnsweredAtOnceWhileTheFileIsHeld_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("writerHolds");
    QTest::newRow("OK of the names while another copy is in the middle of a change") << "names" << true;
    QTest::newRow("OK of the names while a program reads the file, holding up our commit") << "names" << false;
    QTest::newRow("Remise à zéro while another copy is in the middle of a change") << "reset" << true;
    QTest::newRow("Remise à zéro while a program reads the file, holding up our commit") << "reset" << false;
}

// The game's own dialogs, in a process of their own watched from outside,
// while another program holds the file: another copy of the game in the
// middle of a change, or a reader whose lock holds up the commit of ours.
// The player is told that the file is in use after a moment's wait, no
// longer than the viewer's; the identification dialog keeps the names for
// another try; the file is left as it was, our own change rolled back whole.
// Once the file is free, the same operation goes through.
void TestScoreStress::playerIsAnsweredAtOnceWhileTheFileIsHeld()
{
    QFETCH(QString, op);
    QFETCH(bool, writerHolds);
    if (!straceWorks())
        QSKIP("strace cannot trace processes here");

    WorkDir work;
    makeScoreFile(work.file(), {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")},
                                {QStringLiteral("Martin"), QStringLiteral("Paul"), 12, QStringLiteral("20*10")}});
    const QList<QVariantList> rowsBefore = storedRows(work.file());
    const QString journal = work.file(QStringLiteral("Vorandel.mdb-journal"));

    QProcess holder;
    const auto endHolder = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    // The reader is a process of its own too: a lock of the test's own
    // would go with the first file of the same name the test closes.
    QVERIFY(startHolder(holder, QStringLiteral(SCORE_WRITER), work.path(), QStringLiteral("Fantôme"),
                        writerHolds ? QStringLiteral("hold") : QStringLiteral("read")));
    const QByteArray fileHeld = bytesOf(work.file());
    const QByteArray journalHeld = QFileInfo::exists(journal) ? bytesOf(journal) : QByteArray();

    const QString trace = QDir(QDir::tempPath()).filePath(QStringLiteral("vorandel-player-%1.txt").arg(::getpid()));
    const auto removeTrace = qScopeGuard([&] { QFile::remove(trace); });
    QProcess player;
    player.start(QStringLiteral("strace"),
                 {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                  QStringLiteral("trace=nanosleep,clock_nanosleep,write"), QStringLiteral(SCORE_WRITER), work.path(),
                  QStringLiteral("Dupont"), QStringLiteral("player"), op});
    QVERIFY(player.waitForFinished(60000));
    QCOMPARE(player.exitCode(), 0);
    const QString busy = leadOf(op == QLatin1StringView("names") ? QStringLiteral("append") : QStringLiteral("clear"))
                         + QDir::toNativeSeparators(work.file())
                         + QStringLiteral(" » : il est utilisé par un autre programme.");
    const QString kept = op == QLatin1StringView("names") ? QStringLiteral(" | Dupont / Prénom") : QString();
    QCOMPARE(completeLines(player.readAllStandardOutput()),
             (QStringList{QStringLiteral("ready"), op + QStringLiteral(" ECHEC ") + busy + kept}));

    // How long the dialogs asked to sleep waiting for the file, once the
    // toolkit had started.
    double slept = 0;
    bool ready = false;
    for (const QString &line : traceLines(trace)) {
        if (!ready) {
            ready = line.contains(QLatin1StringView(" write(1, \"ready"));
            continue;
        }
        if (const double ms = sleepOf(line); ms >= 0)
            slept += ms;
    }
    QVERIFY2(ready, "the trace does not show the start");
    qInfo("waited %.0f ms in all", slept);
    QVERIFY2(slept > 0 && slept <= ScoresModel::ListingBusyTimeout, qPrintable(QString::number(slept)));

    QCOMPARE(bytesOf(work.file()), fileHeld);
    if (writerHolds)
        QCOMPARE(bytesOf(journal), journalHeld);
    else
        QVERIFY(!QFileInfo::exists(journal));

    // The file free again: the same operation goes through.
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QProcess again;
    again.start(QStringLiteral(SCORE_WRITER), {work.path(), QStringLiteral("Dupont"), QStringLiteral("player"), op});
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(completeLines(again.readAllStandardOutput()), (QStringList{QStringLiteral("ready"), op + QStringLiteral(" ok")}));
    QList<QVariantList> expected;
    if (op == QLatin1StringView("names"))
        expected = rowsBefore + QList<QVariantList>{{3, QStringLiteral("Dupont"), QStringLiteral("Prénom"), 57,
                                                     QStringLiteral("20*10")}};
    QCOMPARE(storedRows(work.file()), expected);
}

void TestScoreStress::foreignFileIsReportedEveryTimeAndLeftAlone_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QList<Outcome>>("outcomes");

    const auto failing = [](const QString &reason) {
        QList<Outcome> outcomes;
        for (const char *op : {"append", "list", "clear", "append", "list"})
            outcomes.append({QString::fromLatin1(op), false, 0, reason});
        return outcomes;
    };
    const auto write = [](const QByteArray &bytes) {
        return Setup([bytes](const WorkDir &work) { writeFile(work.file(), bytes); });
    };

    for (int size : {1, 15, 16, 100, 4096, 65543})
        QTest::addRow("random bytes, %d", size) << write(randomBytes(quint32(size), size)) << false
                                                << failing(NotOurs);
    QTest::newRow("header, then random bytes")
        << write(QByteArray("SQLite format 3\0", 16) + randomBytes(7, 8192)) << false << failing(Damaged);
    QTest::newRow("header, then zeros") << write(QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\0'))
                                        << false << failing(Damaged);
    QTest::newRow("named pipe") << Setup([](const WorkDir &work) {
        QVERIFY(::mkfifo(QFile::encodeName(work.file()).constData(), 0644) == 0);
    }) << false << failing(NotAFile);
    QTest::newRow("link to nowhere") << Setup([](const WorkDir &work) {
        QVERIFY(QFile::link(work.file(QStringLiteral("ailleurs.mdb")), work.file()));
    }) << false << failing(CannotRead);
    QTest::newRow("link to a device") << Setup([](const WorkDir &work) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), work.file()));
    }) << false << failing(NotAFile);

    const Setup scoreFile = [](const WorkDir &work) {
        makeScoreFile(work.file(), {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")}});
    };
    QTest::newRow("read-only file") << Setup([scoreFile](const WorkDir &work) {
        scoreFile(work);
        QVERIFY(setMode(work.file(), 0444));
    }) << true << QList<Outcome>{{"append", false, 0, ReadOnly}, {"list", true, 1, {}}, {"clear", false, 0, ReadOnly},
                                 {"append", false, 0, ReadOnly}, {"list", true, 1, {}}};
    QTest::newRow("read-only folder, no file") << Setup([](const WorkDir &work) {
        QVERIFY(setMode(work.path(), 0555));
    }) << true << failing(CannotCreate);
    QTest::newRow("read-only folder, score file there") << Setup([scoreFile](const WorkDir &work) {
        scoreFile(work);
        QVERIFY(setMode(work.file(), 0666));
        QVERIFY(setMode(work.path(), 0555));
    }) << true << QList<Outcome>{{"append", false, 0, ReadOnly}, {"list", true, 1, {}}, {"clear", false, 0, ReadOnly},
                                 {"append", false, 0, ReadOnly}, {"list", true, 1, {}}};
    QTest::newRow("folder that may not be entered") << Setup([scoreFile](const WorkDir &work) {
        scoreFile(work);
        QVERIFY(setMode(work.path(), 0666));
    }) << true << failing(CannotRead + QStringLiteral(" (accès refusé)"));
    QTest::newRow("file in WAL mode in a read-only folder") << Setup([scoreFile](const WorkDir &work) {
        scoreFile(work);
        {
            Db db(work.file());
            QVERIFY(!db.rows(QStringLiteral("PRAGMA journal_mode=WAL")).isEmpty());
        }
        QVERIFY(setMode(work.file(), 0666));
        QVERIFY(setMode(work.path(), 0555));
    }) << true << QList<Outcome>{{"append", false, 0, ReadOnly}, {"list", false, 0, WalUnwritable},
                                 {"clear", false, 0, ReadOnly}, {"list", false, 0, WalUnwritable}};

    // What SQLite opens beside the file, under its name and a suffix, when
    // that is no ordinary file: a named pipe would block it for good.
    const auto companion = [scoreFile](const QString &suffix, bool wal, const std::function<bool(const QByteArray &)> &make) {
        return Setup([=](const WorkDir &work) {
            scoreFile(work);
            if (wal) {
                Db db(work.file());
                QVERIFY(!db.rows(QStringLiteral("PRAGMA journal_mode=WAL")).isEmpty());
            }
            QVERIFY(make(QFile::encodeName(work.file() + suffix)));
        });
    };
    const auto pipe = [](const QByteArray &path) { return ::mkfifo(path.constData(), 0644) == 0; };
    const auto folder = [](const QByteArray &path) { return ::mkdir(path.constData(), 0755) == 0; };
    const auto linkOut = [](const QByteArray &path) {
        return ::symlink((path + ".ailleurs").constData(), path.constData()) == 0;
    };
    const QString companionReason = QStringLiteral("le fichier « Vorandel.mdb%1 » qui l'accompagne n'est pas un fichier ordinaire");
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString name = QString::fromLatin1(suffix);
        QTest::addRow("named pipe %s beside the file", suffix)
            << companion(name, false, pipe) << false << failing(companionReason.arg(name));
        QTest::addRow("named pipe %s beside a file in WAL mode", suffix)
            << companion(name, true, pipe) << false << failing(companionReason.arg(name));
    }
    QTest::newRow("folder named as the journal") << companion(QStringLiteral("-journal"), false, folder) << false
                                                 << failing(companionReason.arg(QStringLiteral("-journal")));
    QTest::newRow("journal that is a link to nowhere") << companion(QStringLiteral("-journal"), false, linkOut) << false
                                                       << failing(companionReason.arg(QStringLiteral("-journal")));

    // Tables named Scores that our rows cannot go into belong to someone
    // else, for every operation, even while they hold no row.
    const auto table = [](const QString &create, bool withRow) {
        return Setup([create, withRow](const WorkDir &work) {
            Db db(work.file());
            QVERIFY2(db.exec(create), qPrintable(db.error()));
            if (withRow)
                QVERIFY2(db.exec(QStringLiteral("INSERT INTO Scores VALUES (1, 'Durand', 'Léa', 8, '20*10', 'fr')")),
                         qPrintable(db.error()));
        });
    };
    const QString notNullColumn = QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nom TEXT, "
                                                 "Prenom TEXT, Score INTEGER, Niveau TEXT, Pays TEXT NOT NULL)");
    QTest::newRow("table with a column our rows leave empty") << table(notNullColumn, true) << false << failing(NoTable);
    QTest::newRow("empty table with a column our rows leave empty") << table(notNullColumn, false) << false
                                                                    << failing(NoTable);
    QTest::newRow("empty table lacking a column") << Setup([](const WorkDir &work) {
        Db db(work.file());
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY, Nom TEXT, Score INTEGER)")));
    }) << false << failing(NoTable);
    // Tables that our rows fit by their columns but that refuse them: shown
    // as they are, and neither appended to nor emptied.
    const auto refusing = [](const QString &refusal) {
        return Setup([refusal](const WorkDir &work) {
            Db db(work.file());
            QVERIFY2(db.exec(QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nom TEXT, "
                                            "Prenom TEXT, Score INTEGER, Niveau TEXT%1)")
                                 .arg(refusal.startsWith(QLatin1StringView("CHECK")) ? QStringLiteral(", ") + refusal
                                                                                     : QString())),
                     qPrintable(db.error()));
            QVERIFY2(db.exec(QStringLiteral("INSERT INTO Scores (Nom,Prenom,Score,Niveau) VALUES ('Eux','Ils',5000,'9*9')")),
                     qPrintable(db.error()));
            if (refusal.startsWith(QLatin1StringView("CREATE TRIGGER")))
                QVERIFY2(db.exec(refusal), qPrintable(db.error()));
        });
    };
    const QList<Outcome> shownNotWritten{{"append", false, 0, NoTable}, {"list", true, 1, {}},
                                         {"clear", false, 0, NoTable}, {"append", false, 0, NoTable},
                                         {"list", true, 1, {}}};
    QTest::newRow("table whose check refuses our rows")
        << refusing(QStringLiteral("CHECK (Score >= 1000)")) << false << shownNotWritten;
    // Views and triggers are programs of the file's author: not ours, even
    // when they would do nothing, and never run (a recursive one would run
    // without end).
    QTest::newRow("table with a trigger that refuses our rows")
        << refusing(QStringLiteral("CREATE TRIGGER theirs BEFORE INSERT ON Scores BEGIN SELECT RAISE(ABORT, 'no'); END"))
        << false << failing(NoTable);
    const QString endless = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) ");
    QTest::newRow("table with a trigger that never ends")
        << refusing(QStringLiteral("CREATE TRIGGER theirs AFTER DELETE ON Scores BEGIN SELECT count(*) FROM (")
                    + endless + QStringLiteral("SELECT x FROM n); END"))
        << false << failing(NoTable);
    QTest::newRow("table with a trigger that does nothing")
        << refusing(QStringLiteral("CREATE TRIGGER theirs AFTER INSERT ON Scores BEGIN SELECT 1; END"))
        << false << failing(NoTable);
    QTest::newRow("view of rows without end") << Setup([endless](const WorkDir &work) {
        Db db(work.file());
        QVERIFY2(db.exec(QStringLiteral("CREATE VIEW Scores AS ") + endless
                         + QStringLiteral("SELECT x AS Id, 'a' AS Nom, 'b' AS Prenom, x AS Score, '1*1' AS Niveau FROM n")),
                 qPrintable(db.error()));
    }) << false << failing(NoTable);
    QTest::newRow("view of a table of ours") << Setup([](const WorkDir &work) {
        makeScoreFile(work.file(), {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")}});
        Db db(work.file());
        QVERIFY2(db.exec(QStringLiteral("ALTER TABLE Scores RENAME TO Theirs")), qPrintable(db.error()));
        QVERIFY2(db.exec(QStringLiteral("CREATE VIEW scores AS SELECT * FROM Theirs")), qPrintable(db.error()));
    }) << false << failing(NoTable);
    QTest::newRow("Id that is a key but not the row number")
        << table(QStringLiteral("CREATE TABLE Scores (Id TEXT PRIMARY KEY NOT NULL, Nom TEXT, Prenom TEXT, "
                                "Score INTEGER, Niveau TEXT, Pays TEXT)"),
                 true)
        << false << failing(NoTable);
}

// Whatever lies under the score file's name, every operation either does its
// work or fails with a message, as often as it is tried, and what was there
// stays as it was.
void TestScoreStress::foreignFileIsReportedEveryTimeAndLeftAlone()
{
    QFETCH(Setup, setup);
    QFETCH(bool, unprivileged);
    QFETCH(QList<Outcome>, outcomes);

    WorkDir work;
    if (unprivileged)
        QVERIFY(setMode(work.path(), 0777));
    setup(work);
    if (QTest::currentTestFailed())
        return;
    const QFileInfo info(work.file());
    const bool plainFile = info.isFile() && !info.isSymLink();
    const QByteArray before = plainFile ? bytesOf(work.file()) : QByteArray();
    const QStringList entriesBefore = work.entries();

    QStringList ops;
    for (const Outcome &outcome : outcomes)
        ops << outcome.op;
    bool skipped = false;
    const QStringList lines = runOps(work.path(), ops, unprivileged, &skipped);
    QVERIFY(setMode(work.path(), 0700));
    if (skipped)
        QSKIP("cannot run a process as another user here");
    QCOMPARE(lines.size(), outcomes.size());

    for (int i = 0; i < outcomes.size(); ++i) {
        const Outcome &expected = outcomes[i];
        const QString &line = lines[i];
        if (expected.ok) {
            QCOMPARE(line, QStringLiteral("%1 ok %2").arg(expected.op).arg(expected.rows));
        } else {
            const QString lead = expected.op + QStringLiteral(" ECHEC ") + leadOf(expected.op)
                                 + QDir::toNativeSeparators(work.file()) + QStringLiteral(" » : ") + expected.reason;
            QVERIFY2(line.startsWith(lead), qPrintable(QStringLiteral("%1: %2").arg(i).arg(line)));
        }
    }

    QCOMPARE(work.entries(), entriesBefore);
    if (plainFile)
        QCOMPARE(bytesOf(work.file()), before);
    if (info.isSymLink())
        QCOMPARE(QFileInfo(work.file()).symLinkTarget(), info.symLinkTarget());
    // Nothing made through a link.
    QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("ailleurs.mdb"))));
    QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("Vorandel.mdb-journal.ailleurs"))));
}

void TestScoreStress::namesComeBackAsTyped_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    const QString mega = longText(1 << 20);
    for (Engine engine : {Engine::File, Engine::Server}) {
        const auto row = [engine](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", name, nameOf(engine)) << engine;
        };
        row("quotes") << "'" << "\"";
        row("doubled quotes") << "''" << "\"\"";
        row("statement ends") << "a; DROP TABLE Scores;" << ";";
        row("comments") << "x -- y" << "/* z */";
        row("open comment") << "/*" << "*/ --";
        row("wildcards") << "100%" << "_a_%";
        row("backslashes") << "\\" << "C:\\Jeux\\";
        row("quoted names") << "`Scores`" << "[Nom]";
        row("parameters") << "?" << ":nom @p $1 ?1";
        row("all together") << "'\";--/**/%_\\`[]?" << "x'); DELETE FROM Scores WHERE ('1'='1";
        row("NUL inside") << QString::fromUtf16(u"av\0ant", 6) << QString(1, QChar(0));
        row("line breaks") << "Jean\nPierre" << "\r\n\r";
        row("tabs") << "\tDupont\t" << "a\tb";
        row("only blanks") << "   " << " ";
        row("emoji") << QStringLiteral("😀💣🚩") << QStringLiteral("👩‍👩‍👧 🇫🇷");
        row("right to left") << QStringLiteral("שלום") << QStringLiteral("مرحبا \u202Eabc\u202C");
        row("combining marks") << QStringLiteral("e\u0301") << QStringLiteral("\u00e9");  // kept apart
        row("byte order mark first") << QStringLiteral("\uFEFFDupont") << QStringLiteral("\uFEFF");
        row("controls") << QString::fromUtf16(u"\u0001\u001b[31m\u007f") << QStringLiteral("\uFEFF\u200B");
        row("a megabyte") << mega << mega.left(1000) + QChar(0) + mega.right(1000);
        row("a megabyte without null characters") << mega << mega.left(1000);
    }
}

void TestScoreStress::namesComeBackAsTyped()
{
    QFETCH(Engine, engine);
    REQUIRE_ENGINE(m_engines, engine);
    QFETCH(QString, nom);
    QFETCH(QString, prenom);

    WorkDir work;
    ScoreStore store = m_engines.storeOf(engine);
    QVERIFY(store.AppendScore(QStringLiteral("Avant"), QStringLiteral("Témoin"), 1, 20, 10));
    // A server's texts cannot hold a null character: the score is refused,
    // and said why.
    if (engine == Engine::Server && (nom.contains(QChar(0)) || prenom.contains(QChar(0)))) {
        QVERIFY(!store.AppendScore(nom, prenom, 9, 20, 10));
        QVERIFY2(store.errorMessage().endsWith(QStringLiteral(" : un nom contient un caractère que le serveur ne "
                                                              "peut pas enregistrer (un caractère nul).")),
                 qPrintable(store.errorMessage()));
        QCOMPARE(m_engines.rowsOf(engine, work).size(), 1);
        return;
    }
    QVERIFY2(store.AppendScore(nom, prenom, 9, 20, 10), qPrintable(store.errorMessage()));
    QVERIFY(store.AppendScore(QStringLiteral("Après"), QStringLiteral("Témoin"), 2, 20, 10));

    bool ok = false;
    const QList<ScoreRow> rows = store.ListScores(&ok);
    QVERIFY2(ok, qPrintable(store.errorMessage()));
    QCOMPARE(rows.size(), 3);  // the statement around the names stayed one statement
    QCOMPARE(rows[0].Score, 9);
    QVERIFY2(rows[0].Nom == nom, qPrintable(QStringLiteral("%1 characters back of %2").arg(rows[0].Nom.size()).arg(nom.size())));
    QVERIFY2(rows[0].Prenom == prenom,
             qPrintable(QStringLiteral("%1 characters back of %2").arg(rows[0].Prenom.size()).arg(prenom.size())));
    QCOMPARE(rows[1].Nom, QStringLiteral("Après"));
    QCOMPARE(rows[2].Nom, QStringLiteral("Avant"));

    // The table holds the same text, read without the store.
    const QList<QVariantList> stored = m_engines.rowsOf(engine, work);
    QCOMPARE(stored.size(), 3);
    QVERIFY(stored[1][1].toString() == nom);
    QVERIFY(stored[1][2].toString() == prenom);
}

// The folder the game was started in is deleted while it runs: every
// operation says so, and nothing is written anywhere else (the current folder
// would otherwise resolve to the root).
void TestScoreStress::deletedWorkingFolderSendsNothingElsewhere_data()
{
    QTest::addColumn<QString>("op");
    for (const char *op : {"append", "list", "clear"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestScoreStress::deletedWorkingFolderSendsNothingElsewhere()
{
    QFETCH(QString, op);
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString folder = parent.filePath(QStringLiteral("partie"));
    QVERIFY(QDir().mkpath(folder));
    const QString rootFile = QStringLiteral("/") + ScoreStore::FileName;
    QVERIFY2(!QFileInfo::exists(rootFile), "a score file lies at the root already");
    {
        InDirectory in(folder);
        QVERIFY(in.entered());
        workingfolder::remember();
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(workingfolder::isGone());

        ScoreStore store;
        bool ok = true;
        if (op == QLatin1StringView("append"))
            ok = store.AppendScore(QStringLiteral("Martin"), QStringLiteral("Paul"), 5, 20, 10);
        else if (op == QLatin1StringView("list"))
            store.ListScores(&ok);
        else
            ok = store.ClearScores();
        QVERIFY(!ok);
        const QString native = QDir::toNativeSeparators(folder);
        QVERIFY2(store.errorMessage().startsWith(leadOf(op) + native + QDir::separator() + ScoreStore::FileName
                                                 + QStringLiteral(" » : le dossier « ") + native
                                                 + QStringLiteral(" » n'existe plus")),
                 qPrintable(store.errorMessage()));
    }
    QVERIFY(!QFileInfo::exists(rootFile));
    QVERIFY(!QFileInfo(rootFile).isSymLink());
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A folder whose name is not valid UTF-8: the file goes into it and is read
// back, under its very bytes.
void TestScoreStress::folderNameThatIsNotUtf8Works()
{
    const NativeNamedWorkDir odd(QByteArray("caf\xe9-\xff\xfe"));
    QVERIFY(odd.entered());
    const QByteArray folder = odd.path();

    ScoreStore store;
    QVERIFY2(store.AppendScore(QStringLiteral("Lefèvre"), QStringLiteral("Zoé"), 12, 20, 10),
             qPrintable(store.errorMessage()));
    bool ok = false;
    const QList<ScoreRow> rows = store.ListScores(&ok);
    QVERIFY2(ok, qPrintable(store.errorMessage()));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].Nom, QStringLiteral("Lefèvre"));
    QVERIFY(store.ClearScores());

    // The file is where the bytes say, and nowhere else.
    struct stat status;
    QVERIFY(::stat((folder + "/Vorandel.mdb").constData(), &status) == 0 && S_ISREG(status.st_mode));
    int entries = 0;
    if (DIR *listing = ::opendir(QFile::encodeName(odd.parentPath()).constData())) {
        while (const dirent *entry = ::readdir(listing))
            entries += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 ? 1 : 0;
        ::closedir(listing);
    }
    QCOMPARE(entries, 1);  // the odd folder alone
}

// A copy of the game killed while it was creating the file leaves its
// temporary file behind, and often the journal SQLite kept beside it: the
// next change removes them once they are a few seconds old and nobody holds
// the file. Anything else stays.
void TestScoreStress::staleTemporaryFilesAreRemoved()
{
    WorkDir work;
    const auto make = [&](const QString &name, int ageSeconds) {
        writeFile(work.file(name), "restes");
        const QByteArray path = QFile::encodeName(work.file(name));
        struct utimbuf times;
        times.actime = times.modtime = std::time(nullptr) - ageSeconds;
        QVERIFY(::utime(path.constData(), &times) == 0);
    };
    make(QStringLiteral("Vorandel.mdb.aB3xY9"), 3600);   // stale
    make(QStringLiteral("Vorandel.mdb.Zz0000"), 120);    // stale
    make(QStringLiteral("Vorandel.mdb.fresh1"), 0);      // just made: its maker may still hold it soon
    make(QStringLiteral("Vorandel.mdb.heldXY"), 3600);   // held by a copy still building it
    make(QStringLiteral("Vorandel.mdb.save"), 3600);     // not a name the game gives
    make(QStringLiteral("Vorandel.mdb.abcdefg"), 3600);  // nor this one
    make(QStringLiteral("Vorandel.mdb-journal.aB3xY9"), 3600);
    // The journals SQLite kept beside temporary files: they go with their file.
    make(QStringLiteral("Vorandel.mdb.aB3xY9-journal"), 3600);  // its file is stale
    make(QStringLiteral("Vorandel.mdb.Orphan-journal"), 3600);  // its file is gone
    make(QStringLiteral("Vorandel.mdb.heldXY-journal"), 3600);  // its file is held
    make(QStringLiteral("Vorandel.mdb.fresh2-journal"), 0);     // just made
    const int held = ::open(QFile::encodeName(work.file(QStringLiteral("Vorandel.mdb.heldXY"))).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    const auto release = qScopeGuard([held] { ::close(held); });
    QVERIFY(::flock(held, LOCK_EX) == 0);
    QVERIFY(QFile::link(work.file(QStringLiteral("elsewhere")), work.file(QStringLiteral("Vorandel.mdb.link00"))));

    ScoreStore store;
    QVERIFY2(store.AppendScore(QStringLiteral("Martin"), QStringLiteral("Paul"), 5, 20, 10),
             qPrintable(store.errorMessage()));
    QCOMPARE(work.entries(), (QStringList{"Vorandel.mdb", "Vorandel.mdb-journal.aB3xY9", "Vorandel.mdb.abcdefg",
                                          "Vorandel.mdb.fresh1", "Vorandel.mdb.fresh2-journal", "Vorandel.mdb.heldXY",
                                          "Vorandel.mdb.heldXY-journal", "Vorandel.mdb.link00", "Vorandel.mdb.save"}));
    QCOMPARE(bytesOf(work.file(QStringLiteral("Vorandel.mdb.heldXY"))), QByteArray("restes"));
}

// Copies of the game killed at any moment while they create the file, each
// in a folder of its own: once what they left is a few seconds old, the next
// change leaves the score file alone in the folder, with its row.
void TestScoreStress::copiesKilledWhileCreatingTheFileLeaveNothingBehind()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("delays drawn from seed %u", seed);
    QRandomGenerator delays(seed);
    int leftBehind = 0;
    const int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess appender;
        appender.start(QStringLiteral(SCORE_APPENDER), {folder.path(), QStringLiteral("Tué"), QStringLiteral("1")});
        QVERIFY(appender.waitForStarted());
        QThread::usleep(delays.bounded(20000));
        appender.kill();
        QVERIFY(appender.waitForFinished(30000));

        const QDir dir(folder.path());
        const QStringList left = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!left.isEmpty() && left != QStringList{ScoreStore::FileName})
            ++leftBehind;
        const std::time_t old = std::time(nullptr) - 3600;
        for (const QString &name : left) {
            struct utimbuf times{old, old};
            QVERIFY(::utime(QFile::encodeName(dir.filePath(name)).constData(), &times) == 0);
        }

        ScoreStore store(dir);
        QVERIFY2(store.AppendScore(QStringLiteral("Après"), QStringLiteral("Lui"), 3, 20, 10),
                 qPrintable(store.errorMessage()));
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{ScoreStore::FileName});
        const QList<QVariantList> rows = storedRows(dir.filePath(ScoreStore::FileName));
        QVERIFY(!rows.isEmpty() && rows.size() <= 2);
        QCOMPARE(rows.last()[1].toString(), QStringLiteral("Après"));
    }
    qInfo("%d of %d kills left files besides the score file", leftBehind, rounds);
}

// Every change is on the disk before the operation returns: watched from
// outside, with the system calls of a second process, the folder is synced
// after the file is put in place and after each journal is removed, before
// the process goes on to anything else.
void TestScoreStress::everyChangeReachesTheDiskBeforeItIsDone_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");  // after the folder
    QTest::addColumn<int>("placings");            // files put in place
    QTest::addColumn<int>("commits");             // journals of the file removed
    QTest::addColumn<int>("confirmations");       // lines telling an operation done

    QTest::newRow("creation and two appends") << QStringLiteral(SCORE_APPENDER)
                                              << QStringList{QStringLiteral("A"), QStringLiteral("2")} << 1 << 2 << 0;
    QTest::newRow("creation, append, reset, append")
        << QStringLiteral(SCORE_WRITER)
        << QStringList{QStringLiteral("T"), QStringLiteral("ops"), QStringLiteral("append"), QStringLiteral("clear"),
                       QStringLiteral("list"), QStringLiteral("append")}
        << 1 << 3 << 4;
}

void TestScoreStress::everyChangeReachesTheDiskBeforeItIsDone()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, placings);
    QFETCH(int, commits);
    QFETCH(int, confirmations);

    if (!straceWorks())
        QSKIP("strace cannot trace processes here");

    WorkDir work;
    const QString folder = QFileInfo(work.path()).canonicalFilePath();
    const QString trace = QDir(QDir::tempPath()).filePath(QStringLiteral("vorandel-trace-%1.txt").arg(::getpid()));
    const auto removeTrace = qScopeGuard([&] { QFile::remove(trace); });
    QProcess traced;
    traced.start(QStringLiteral("strace"),
                 QStringList{QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-o"), trace,
                             QStringLiteral("-e"),
                             QStringLiteral("trace=openat,fsync,fdatasync,unlink,unlinkat,renameat2,link,write"), program,
                             folder}
                     + arguments);
    QVERIFY(traced.waitForFinished(60000));
    QVERIFY2(traced.exitCode() == 0, traced.readAllStandardOutput() + traced.readAllStandardError());

    const QString file = folder + QLatin1Char('/') + ScoreStore::FileName;
    QFile log(trace);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // What has to reach the disk, still waiting for the folder's sync.
    QString pending;
    int placed = 0, removed = 0, told = 0;
    static const QRegularExpression toldDone(QStringLiteral(R"(\bwrite\(1[<,])"));
    for (const QString &line : lines) {
        const bool ok = line.endsWith(QLatin1StringView(" = 0"));
        if (line.contains(toldDone)) {
            // The process tells that an operation is done: it must be on the disk.
            QVERIFY2(pending.isEmpty(), qPrintable(QStringLiteral("not synced before it was told done: ") + pending));
            ++told;
        } else if (line.contains(QLatin1StringView("renameat2(")) || line.contains(QLatin1StringView(" link("))) {
            if (ok && line.contains(QLatin1Char('"') + file + QLatin1Char('"'))) {
                ++placed;
                pending = line;
            }
        } else if (line.contains(QLatin1StringView("unlink")) && line.contains(file + QStringLiteral("-journal\""))) {
            if (ok) {
                ++removed;
                pending = line;
            }
        } else if (line.contains(QLatin1StringView("fsync(")) && line.contains(QLatin1Char('<') + folder + QLatin1Char('>'))) {
            if (ok)
                pending.clear();
        } else if (line.contains(QLatin1StringView("openat(")) && line.contains(QLatin1Char('"') + file)) {
            // The next operation starts: the last one must be on the disk.
            QVERIFY2(pending.isEmpty(), qPrintable(QStringLiteral("not synced before going on: ") + pending));
        }
    }
    QVERIFY2(pending.isEmpty(), qPrintable(QStringLiteral("not synced before the end: ") + pending));
    QCOMPARE(placed, placings);
    QCOMPARE(removed, commits);
    QCOMPARE(told, confirmations);
}

void TestScoreStress::storedTextsOfAnyLengthShowBounded_data()
{
    QTest::addColumn<int>("column");  // 1 Nom, 2 Prenom, 3 Score, 4 Niveau
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    const QString mega = longText(1 << 20);
    QTest::newRow("a megabyte family name shows its start")
        << 1 << QVariant(mega) << mega.left(255) + QStringLiteral("…");
    const QString tenMega = longText(10 << 20);
    QTest::newRow("ten megabytes of first name show their start")
        << 2 << QVariant(tenMega) << tenMega.left(255) + QStringLiteral("…");
    const QString level = QString(1 << 20, QLatin1Char('9')) + QStringLiteral("*10");
    QTest::newRow("a megabyte level shows its start") << 4 << QVariant(level) << QString(255, QLatin1Char('9')) + QStringLiteral("…");
    const QString whole = longText(255);
    QTest::newRow("255 characters show whole") << 1 << QVariant(whole) << whole;
    const QString oneMore = QString(255, QLatin1Char('n')) + QLatin1Char('!');
    QTest::newRow("one more is cut") << 1 << QVariant(oneMore) << QString(255, QLatin1Char('n')) + QStringLiteral("…");
    QTest::newRow("a character is never cut in two")
        << 2 << QVariant(QString(254, QLatin1Char('a')) + QStringLiteral("😀b")) << QString(254, QLatin1Char('a')) + QStringLiteral("…");
    QTest::newRow("a score of ten megabytes of text shows its start")
        << 3 << QVariant(tenMega) << tenMega.left(255) + QStringLiteral("…");
    QTest::newRow("ten megabytes stored as bytes show their start as text")
        << 1 << QVariant(QByteArray(10 << 20, 'o')) << QString(255, QLatin1Char('o')) + QStringLiteral("…");
    const QString withNull = QStringLiteral("av") + QChar(0) + QStringLiteral("ant");
    QTest::newRow("a short text with a null character shows whole") << 1 << QVariant(withNull) << withNull;
    QTest::newRow("a long text shows its start up to a null character, marked as cut")
        << 2 << QVariant(QStringLiteral("Début") + QChar(0) + tenMega) << QStringLiteral("Début…");
}

// A score file written by another program may hold texts of any length; the
// viewer's listing keeps and shows a bounded start of each, and leaves the
// file as it is.
void TestScoreStress::storedTextsOfAnyLengthShowBounded()
{
    QFETCH(int, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);

    WorkDir work;
    QVariantList row{QStringLiteral("Nom"), QStringLiteral("Prénom"), 7, QStringLiteral("20*10")};
    row[column - 1] = stored;
    makeScoreFile(work.file(), {row, {QStringLiteral("Court"), QString(), 3, QStringLiteral("20*10")}});
    const QByteArray before = bytesOf(work.file());

    ScoresModel model;
    QVERIFY2(model.reload(), qPrintable(model.errorMessage()));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.data(model.index(0, column)).toString() == shown);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Court"));
    QCOMPARE(bytesOf(work.file()), before);
}

// A page of rows whose texts are megabytes each: the viewer's listing, in a
// process of its own, reads the bounded starts only, and never holds the
// texts themselves, let alone their copies.
void TestScoreStress::pageOfHugeTextsIsReadBounded()
{
    WorkDir work;
    const qint64 textBytes = 2 << 20;
    makeScoreFile(work.file(), ScoresModel::PageSize,
                  QStringLiteral("printf('%.*c', %1, 'n'), zeroblob(%1), x, printf('%.*c', %1, '9')").arg(textBytes));
    const qint64 stored = 3 * textBytes * ScoresModel::PageSize;

    QProcess viewer;
    // Built with AddressSanitizer, the process would keep freed memory
    // aside for a while and count it in its peak.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=0"));
    viewer.setProcessEnvironment(environment);
    viewer.start(QStringLiteral(SCORE_WRITER), {work.path(), QStringLiteral("x"), QStringLiteral("viewer")});
    QVERIFY(viewer.waitForStarted());
    const auto endViewer = qScopeGuard([&] {
        viewer.kill();
        viewer.waitForFinished();
    });
    QCOMPARE(answer(viewer, "list"), QStringLiteral("list ok %1").arg(ScoresModel::PageSize));
    QCOMPARE(answer(viewer, "rows"), QStringLiteral("rows %1").arg(ScoresModel::PageSize));

    // The most memory the process has held so far.
    QFile status(QStringLiteral("/proc/%1/status").arg(viewer.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    qint64 peak = -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    QVERIFY(peak > 0);
    qInfo("%lld MB of texts listed with a peak of %lld MB", stored >> 20, peak >> 20);
    QVERIFY2(peak < stored / 2, qPrintable(QString::number(peak)));
}

QTEST_GUILESS_MAIN(TestScoreStress)
#include "tst_scorestress.moc"
