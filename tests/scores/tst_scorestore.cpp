// SPDX-License-Identifier: GPL-3.0-or-later
#include "enginefixture.h"

#include "support/scripted.h"
#include "scores/scorestore.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace scorefixture;

namespace {

// Runs a score store through appending, listing and clearing, and checks what it leaves in
// storage. Tests whose rows carry an Engine repeat the same steps on a file and on a server,
// taking the store from the shared m_engines; the others work on a file alone and mostly choose
// the operation through Op. Results are read back by a second way, as raw rows or file bytes, so
// that a store agreeing only with itself does not pass. Each test makes its own WorkDir, and the
// failure tests also compare the folder's entries and the file's bytes before and after.
enum class Op { Append, List, Clear };

// Reduces the three operations to one yes or no, so that a test can run the same checks on each.
// Append writes exactly one row, which missingFileIsCreated counts afterwards.
bool runOp(ScoreStore &store, Op op)
{
    switch (op) {
    case Op::Append:
        return store.AppendScore(QStringLiteral("Martin"), QStringLiteral("Paul"), 5, 20, 10);
    case Op::List: {
        // Starts as true on purpose: a listing that failed without setting the flag would then
        // count as a success, and the tests that expect a failure would catch it.
        bool ok = true;
        const QList<ScoreRow> rows = store.ListScores(&ok);
        // A failed listing that still hands out rows counts as a success
        // here, so that the caller's check catches it.
        return ok || !rows.isEmpty();
    }
    case Op::Clear:
        return store.ClearScores();
    }
    // Reached by no named value of Op. With no default case in the switch, a compiler can still
    // warn when a new Op is left out.
    return false;
}

// The names do two jobs: they label the data rows, and leadOf() takes them to give the opening
// words expected in an error message. Changing one here therefore affects the message checks too.
const char *nameOf(Op op)
{
    switch (op) {
    case Op::Append: return "append";
    case Op::List: return "list";
    case Op::Clear: return "clear";
    }
    return "";
}

} // namespace

// Lets a QTest column carry an Op. The macro specialises a Qt template, so it has to stand outside
// the unnamed namespace above.
Q_DECLARE_METATYPE(Op)

class TestScoreStore : public QObject
{
    Q_OBJECT

    Engines m_engines;

private slots:
    // Qt Test finds these slots by name: this one runs before the first test and cleanupTestCase
    // after the last. A slot ending in _data fills a table, and the slot of the same name without
    // the ending runs once for each of its rows.
    void initTestCase();
    void cleanupTestCase();
    void appendStoresWhatWasTyped_data();
    void appendStoresWhatWasTyped();
    void listsBestScoreFirst_data();
    void listsBestScoreFirst();
    void clearEmptiesAndIdsGoOn_data();
    void clearEmptiesAndIdsGoOn();
    void missingFileIsCreated_data();
    void missingFileIsCreated();
    void unusableFileIsReportedAndLeftAlone_data();
    void unusableFileIsReportedAndLeftAlone();
    void fileDeniedToThePlayerIsReportedAndLeftAlone_data();
    void fileDeniedToThePlayerIsReportedAndLeftAlone();
    void twoProcessesAppendingLoseNothing_data();
    void twoProcessesAppendingLoseNothing();
    void tableMadeElsewhereGetsTheIndexAtTheFirstChange_data();
    void tableMadeElsewhereGetsTheIndexAtTheFirstChange();
};

void TestScoreStore::initTestCase()
{
    // Started once for the whole run, since every test that takes an Engine shares this object.
    m_engines.start();
}

void TestScoreStore::cleanupTestCase()
{
    m_engines.stop();
}

void TestScoreStore::appendStoresWhatWasTyped_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("niveau");

    for (Engine engine : {Engine::File, Engine::Server}) {
        QTest::addRow("%s, %s", "apostrophe", nameOf(engine)) << engine << "L'Ours" << "Petit" << 57 << 20 << 10 << "20*10";
        QTest::addRow("%s, %s", "three quotes", nameOf(engine)) << engine << "'''" << "'''" << 3 << 20 << 10 << "20*10";
        QTest::addRow("%s, %s", "empty names", nameOf(engine)) << engine << "" << "" << 12 << 20 << 10 << "20*10";
        QTest::addRow("%s, %s", "null names", nameOf(engine))
            << engine << QString() << QString() << 12 << 20 << 10 << "20*10";
        QTest::addRow("%s, %s", "width first", nameOf(engine)) << engine << "Dupont" << "Jean" << 7 << 40 << 25 << "40*25";
        // Pasted unescaped into an SQL text, these names would end the string and delete rows. The
        // test then sees it from the row stored before, which has to be there still, and from the
        // names, which have to come back letter for letter.
        QTest::addRow("%s, %s", "statement in a name", nameOf(engine))
            << engine << "x'); DELETE FROM Scores; --" << "\"; DROP TABLE Scores" << 1 << 2 << 3 << "2*3";
        QTest::addRow("%s, %s", "accents and spaces", nameOf(engine))
            << engine << " Lefèvre-Œuvray " << "Anaïs  Zoé" << 100 << 99 << 9 << "99*9";
        QTest::addRow("%s, %s", "largest numbers", nameOf(engine))
            << engine << "Max" << "Imum" << 32767 << 100 << 100 << "100*100";
    }
}

void TestScoreStore::appendStoresWhatWasTyped()
{
    QFETCH(Engine, engine);
    REQUIRE_ENGINE(m_engines, engine);
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(int, score);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, niveau);

    // The store is handed no path, yet for the file engine it must end up on the file in this
    // folder, so the folder is made first.
    WorkDir work;
    ScoreStore store = m_engines.storeOf(engine);
    if (engine == Engine::File)
        QCOMPARE(store.filePath(), work.file());
    // A first row gives the second append something to damage: a store that replaced or rewrote
    // rows would show it in the count or in this name.
    QVERIFY2(store.AppendScore(QStringLiteral("Témoin"), QStringLiteral("Avant"), 1, 20, 10),
             qPrintable(store.errorMessage()));
    QVERIFY2(store.AppendScore(nom, prenom, static_cast<Integer>(score), static_cast<Integer>(width),
                               static_cast<Integer>(height)),
             qPrintable(store.errorMessage()));
    QVERIFY(store.errorMessage().isEmpty());

    // Read with four more fields, 5 to 8, which give the stored types of Nom, Prenom, Score and
    // Niveau. A null value also becomes an empty string through toString(), so these types are
    // what tells an empty name from a missing one. The checks below count on the rows coming in
    // the order they were appended.
    const QList<QVariantList> rows = m_engines.rowsOf(engine, work, true);
    QCOMPARE(rows.size(), 2);  // the row before is still there
    QCOMPARE(rows[0][1].toString(), QStringLiteral("Témoin"));
    const QVariantList &row = rows[1];
    QCOMPARE(row[1].toString(), nom.isNull() ? QStringLiteral("") : nom);
    QCOMPARE(row[2].toString(), prenom.isNull() ? QStringLiteral("") : prenom);
    QCOMPARE(row[3].toLongLong(), qint64(score));
    QCOMPARE(row[4].toString(), niveau);
    // Names stay texts even when empty, the score is a number.
    QCOMPARE(row[5].toString(), QStringLiteral("text"));
    QCOMPARE(row[6].toString(), QStringLiteral("text"));
    // The two engines name their integer types differently, so the expected word depends on the
    // engine.
    QCOMPARE(row[7].toString(), engine == Engine::File ? QStringLiteral("integer") : QStringLiteral("bigint"));
    QCOMPARE(row[8].toString(), QStringLiteral("text"));

    bool ok = false;
    const QList<ScoreRow> listed = store.ListScores(&ok);
    QVERIFY(ok);
    QCOMPARE(listed.size(), 2);
    const ScoreRow expected{row[0].toLongLong(), nom.isNull() ? QString() : nom, prenom.isNull() ? QString() : prenom,
                            score, niveau};
    // The row is found by its Id and not by its place, because the listing is ordered by score.
    // Most rows beat the first row's score of 1 and come first, but "statement in a name" also
    // scores 1, and this test sets no order between equals.
    const ScoreRow &got = listed[0].Id == expected.Id ? listed[0] : listed[1];
    QCOMPARE(got.Id, expected.Id);
    QCOMPARE(got.Nom, expected.Nom);
    QCOMPARE(got.Prenom, expected.Prenom);
    QCOMPARE(got.Score, expected.Score);
    QCOMPARE(got.Niveau, expected.Niveau);
}

void TestScoreStore::listsBestScoreFirst_data()
{
    Engines::addRows();
}

void TestScoreStore::listsBestScoreFirst()
{
    QFETCH(Engine, engine);
    REQUIRE_ENGINE(m_engines, engine);
    WorkDir work;
    ScoreStore store = m_engines.storeOf(engine);
    // Starts as false so that the listing itself has to report success; an empty list alone could
    // also mean a failure.
    bool ok = false;
    QVERIFY(store.ListScores(&ok).isEmpty());
    QVERIFY(ok);

    // Appended in this order the scores get Ids 1 to 5. Best first, they are listed as 100 (Id 5),
    // 57 (Id 2), 30 (Id 4), 12 (Id 1) and 3 (Id 3), an order that neither the Ids nor their
    // reverse would give.
    const int scores[] = {12, 57, 3, 30, 100};
    for (int s : scores)
        QVERIFY(store.AppendScore(QStringLiteral("N%1").arg(s), QStringLiteral("P"), static_cast<Integer>(s), 20, 10));
    const QList<ScoreRow> rows = store.ListScores(&ok);
    QVERIFY(ok);
    QList<qint64> listed;
    for (const ScoreRow &r : rows) {
        listed << r.Score.toLongLong();
        QCOMPARE(r.Nom, QStringLiteral("N%1").arg(r.Score.toLongLong()));  // each row keeps its own fields
    }
    QCOMPARE(listed, (QList<qint64>{100, 57, 30, 12, 3}));
    QCOMPARE(rows[1].Id, 2);  // 57 was the second row appended
    QCOMPARE(rows[0].Id, 5);
}

void TestScoreStore::clearEmptiesAndIdsGoOn_data()
{
    listsBestScoreFirst_data();
}

void TestScoreStore::clearEmptiesAndIdsGoOn()
{
    QFETCH(Engine, engine);
    REQUIRE_ENGINE(m_engines, engine);
    WorkDir work;
    ScoreStore store = m_engines.storeOf(engine);
    QVERIFY(store.ClearScores());  // on an empty table
    for (int i = 1; i <= 3; ++i)
        QVERIFY(store.AppendScore(QStringLiteral("A"), QStringLiteral("B"), static_cast<Integer>(i), 20, 10));
    QVERIFY(store.ClearScores());
    bool ok = false;
    QVERIFY(store.ListScores(&ok).isEmpty());
    QVERIFY(ok);
    // Read past the store, so that rows merely hidden from its listing would still be found.
    QVERIFY(m_engines.rowsOf(engine, work).isEmpty());
    QVERIFY(store.ClearScores());

    // The cleared rows had Ids 1 to 3, so this one must get 4. A plain SQLite integer key would
    // start again at 1 in an emptied table, so the highest Id given out has to outlive the rows.
    QVERIFY(store.AppendScore(QStringLiteral("C"), QStringLiteral("D"), 9, 20, 10));
    const QList<ScoreRow> rows = store.ListScores(&ok);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].Id, 4);  // numbering goes on from the deleted rows
}

void TestScoreStore::missingFileIsCreated_data()
{
    QTest::addColumn<Op>("op");
    // List is among them because even a reading must create the missing file, and not just report
    // an empty list.
    for (Op op : {Op::Append, Op::List, Op::Clear})
        QTest::newRow(nameOf(op)) << op;
}

void TestScoreStore::missingFileIsCreated()
{
    QFETCH(Op, op);
    WorkDir work;
    ScoreStore store;
    QVERIFY2(runOp(store, op), qPrintable(store.errorMessage()));
    // Only the database itself is left behind: no temporary file, no journal.
    QCOMPARE(work.entries(), QStringList{QStringLiteral("Vorandel.mdb")});
    // The length is given because the 16 bytes end in a zero byte, which a QByteArray built from
    // the literal alone would drop.
    QCOMPARE(bytesOf(work.file()).left(16), QByteArray("SQLite format 3\0", 16));

    Db db(work.file());
    QList<QVariantList> columns = db.rows(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('Scores')"));
    QCOMPARE(columns.size(), 5);
    const QStringList names{"Id", "Nom", "Prenom", "Score", "Niveau"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(columns[i][0].toString(), names[i]);
    // The pk field is 0 for a column outside the key and otherwise its place in the key, counted
    // from 1.
    QCOMPARE(columns[0][2].toInt(), 1);  // Id is the key
    QCOMPARE(columns[3][1].toString(), QStringLiteral("INTEGER"));
    QVERIFY(!db.rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND tbl_name='Scores'")).isEmpty());
    QCOMPARE(storedRows(work.file()).size(), op == Op::Append ? 1 : 0);
}

void TestScoreStore::unusableFileIsReportedAndLeftAlone_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // Each kind must match a branch of the test letter for letter. A misspelt one would prepare no
    // file, and the store would then create one and succeed. Nine kinds with three operations give
    // 27 rows.
    const QList<std::pair<QString, QString>> kinds{
        {"empty file", NotOurs},
        {"text file", NotOurs},
        {"other binary format", NotOurs},
        {"damaged header", Damaged},
        {"damaged table", Damaged},
        {"database of another program", NoTable},
        {"table lacking a column", NoTable},
        {"folder", QStringLiteral("c'est un dossier et non un fichier")},
        {"locked by another copy", QStringLiteral("il est utilisé par un autre programme")},
    };
    for (const auto &[kind, reason] : kinds)
        for (Op op : {Op::Append, Op::List, Op::Clear})
            QTest::addRow("%s, %s", qPrintable(kind), nameOf(op)) << op << kind << reason;
}

void TestScoreStore::unusableFileIsReportedAndLeftAlone()
{
    QFETCH(Op, op);
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    WorkDir work;
    const QString path = work.file();
    // Declared outside the branches because the lock has to last while the store is at work.
    std::unique_ptr<Db> locker;
    if (kind == "empty file") {
        writeFile(path, {});
    } else if (kind == "text file") {
        writeFile(path, "Liste des courses : pain, lait, fromage.\n");
    } else if (kind == "other binary format") {
        QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
        for (int i = 0; i < 300; ++i)
            bytes.append(char(i * 7));
        writeFile(path, bytes);
    } else if (kind == "damaged header") {
        // The first 16 bytes are right and the other 4080, up to 4096 in all, are not. The file
        // therefore passes for a SQLite database at first sight and must be reported as damaged,
        // not as something else.
        writeFile(path, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff'));
    } else if (kind == "damaged table") {
        QList<QVariantList> rows;
        for (int i = 0; i < 300; ++i)
            rows << QVariantList{QStringLiteral("Nom %1").arg(i), QStringLiteral("Prénom"), i, QStringLiteral("20*10")};
        makeScoreFile(path, rows);
        QByteArray bytes = bytesOf(path);
        // Makes sure the 300 rows filled several pages, so that the overwriting below falls inside
        // the file. The first 4096 bytes are kept, so the header and the list of tables stay
        // readable and the damage shows once the rows are read.
        QVERIFY(bytes.size() > 3 * 4096);
        bytes.replace(4096, 4096, QByteArray(4096, '\x5a'));  // the table's first page
        writeFile(path, bytes);
    } else if (kind == "database of another program") {
        Db db(path);
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Clients (Nom TEXT, Ville TEXT)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Clients VALUES ('Durand', 'Lyon')")));
    } else if (kind == "table lacking a column") {
        // The table has the right name but lacks Prenom and Niveau, so finding a table called
        // Scores is not enough for the store to accept the file.
        Db db(path);
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY, Nom TEXT, Score INTEGER)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Scores (Nom, Score) VALUES ('Durand', 4)")));
    } else if (kind == "folder") {
        QVERIFY(work.dir().mkdir(QStringLiteral("Vorandel.mdb")));
    } else if (kind == "locked by another copy") {
        makeScoreFile(path, {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")}});
        locker = std::make_unique<Db>(path);
        QVERIFY(locker->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // Taken once the file is prepared and any lock is held, so that whatever the preparation left
    // in the folder is not blamed on the store.
    const QByteArray before = bytesOf(path);
    const QStringList entriesBefore = work.entries();

    ScoreStore store;
    // In the locked rows the lock is released only after the operation has returned, so a longer
    // wait could not help and would just slow the run.
    store.setBusyTimeout(200);
    QVERIFY(!runOp(store, op));
    const QString message = store.errorMessage();
    // The message is made of the operation's opening words, the path as the platform writes it,
    // and the reason. Only its start is compared, so the text after the reason is left open.
    QVERIFY2(message.startsWith(leadOf(QString::fromLatin1(nameOf(op))) + QDir::toNativeSeparators(path)
                                + QStringLiteral(" » : ") + reason),
             qPrintable(message));

    // The engine's own words go to the details, never into the message.
    if (!store.errorDetails().isEmpty())
        QVERIFY2(!message.contains(store.errorDetails().section(QStringLiteral(" : "), 1)), qPrintable(message));

    // The lock goes before the folder and the bytes are compared, and also so that the second
    // attempt at the end can succeed.
    if (locker)
        QVERIFY(locker->exec(QStringLiteral("ROLLBACK")));
    locker.reset();
    QCOMPARE(work.entries(), entriesBefore);
    // A folder has no bytes to compare; instead it must still be a folder, with nothing created
    // inside.
    if (kind == "folder") {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).isEmpty());
    } else {
        QCOMPARE(bytesOf(path), before);
    }

    // A success afterwards leaves no old message behind.
    if (kind == "locked by another copy") {
        // The same store object is used again on purpose: it still carries the message of the
        // failure, which this success has to wipe.
        QVERIFY(runOp(store, op));
        QVERIFY(store.errorMessage().isEmpty());
    }
}

// Permissions: checked by a second process that runs as an unprivileged user
// when the tests run as root, who may read and write anything.
void TestScoreStore::fileDeniedToThePlayerIsReportedAndLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unreadable file") << "unreadable file" << QStringLiteral("il ne peut pas être lu");
    QTest::newRow("read-only file") << "read-only file" << QStringLiteral("il est en lecture seule");
    QTest::newRow("read-only folder") << "read-only folder" << QStringLiteral("il ne peut pas être créé");
}

void TestScoreStore::fileDeniedToThePlayerIsReportedAndLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    WorkDir work;
    const QString path = work.file();
    if (kind != "read-only folder")
        makeScoreFile(path, {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")}});
    // Read before the permissions change, since afterwards the test itself may be unable to open
    // the file.
    const QByteArray before = bytesOf(path);
    const QStringList entriesBefore = work.entries();

    // Mode 0555 stops new entries from being made in the folder. In the other cases 0777 opens the
    // folder to whichever user the second process runs as, so that the file's own mode is the one
    // thing in the way.
    QVERIFY(setMode(work.path(), kind == "read-only folder" ? 0555 : 0777));
    if (kind == "unreadable file")
        QVERIFY(setMode(path, 0000));
    if (kind == "read-only file")
        QVERIFY(setMode(path, 0444));

    QProcess appender;
    // Has to come before start(), as it prepares how the process will run. Its result tells
    // whether exit code 125 below can mean that changing user failed.
    const bool asRoot = runAsOrdinaryUser(appender);
    appender.start(QStringLiteral(SCORE_APPENDER), {work.path(), QStringLiteral("Martin"), QStringLiteral("1")});
    QVERIFY(appender.waitForFinished(30000));
    if (asRoot && appender.exitCode() == 125)
        QSKIP("cannot run a process as another user here");
    const QString out = QString::fromUtf8(appender.readAllStandardOutput());
    QCOMPARE(appender.exitCode(), 2);
    QVERIFY2(out.startsWith(QStringLiteral("Vorandel\n") + leadOf(QStringLiteral("append")) + QDir::toNativeSeparators(path)
                            + QStringLiteral(" » : ") + reason),
             qPrintable(out));

    // Permissions are given back before the comparison, or an ordinary user could not read the
    // file that was set to 0000.
    QVERIFY(setMode(work.path(), 0700));
    if (kind != "read-only folder")
        QVERIFY(setMode(path, 0644));
    QCOMPARE(work.entries(), entriesBefore);
    QCOMPARE(bytesOf(path), before);
}

void TestScoreStore::twoProcessesAppendingLoseNothing_data()
{
    listsBestScoreFirst_data();
}

// Two copies of the game append at the same time, from no table at all:
// for the server, each reads the setting from the game's settings file.
void TestScoreStore::twoProcessesAppendingLoseNothing()
{
    QFETCH(Engine, engine);
    REQUIRE_ENGINE(m_engines, engine);
    WorkDir work;  // no file yet: both processes find it missing at the same time
    // The store returned is dropped, so the call counts only for what it does to the engine before
    // the two processes start.
    m_engines.storeOf(engine);
    GameSettings settings;
    if (engine == Engine::Server)
        settings.setServer(m_engines.server().conninfo());
    const int perProcess = 150;
    QProcess first, second;
    // With the server the processes take the store of the settings.
    const QString where = engine == Engine::File ? work.path() : QStringLiteral("-");
    const QStringList argsA{where, QStringLiteral("A"), QString::number(perProcess)};
    const QStringList argsB{where, QStringLiteral("B"), QString::number(perProcess)};
    first.setProcessEnvironment(settings.environment());
    second.setProcessEnvironment(settings.environment());
    first.start(QStringLiteral(SCORE_APPENDER), argsA);
    second.start(QStringLiteral(SCORE_APPENDER), argsB);
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardOutput().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardOutput().constData());

    // With the server the folder must stay empty, which shows that neither process fell back to a
    // score file.
    QCOMPARE(work.entries(), engine == Engine::File ? QStringList{QStringLiteral("Vorandel.mdb")} : QStringList{});
    const QList<QVariantList> rows = m_engines.rowsOf(engine, work);
    QCOMPARE(rows.size(), 2 * perProcess);
    // With 150 appends each, 300 rows must carry 300 different Ids. Each tag must also have 150
    // different numbers, which leaves no room for a row lost or stored twice.
    QSet<qint64> ids;
    QMap<QString, QSet<QString>> byTag;
    for (const QVariantList &row : rows) {
        ids.insert(row[0].toLongLong());
        byTag[row[1].toString()].insert(row[2].toString());
        // The appender's number is expected both as Prenom and as Score, so a row mixing the
        // fields of two appends would show here.
        QCOMPARE(row[3].toString(), row[2].toString());
    }
    QCOMPARE(ids.size(), 2 * perProcess);
    // QMap keeps its keys sorted, so this holds however the rows of the two processes are
    // interleaved.
    QCOMPARE(byTag.keys(), (QStringList{"A", "B"}));
    for (const QString &tag : {QStringLiteral("A"), QStringLiteral("B")}) {
        QCOMPARE(byTag[tag].size(), perProcess);
        for (int i = 0; i < perProcess; ++i)
            QVERIFY(byTag[tag].contains(QString::number(i)));
    }
}

void TestScoreStore::tableMadeElsewhereGetsTheIndexAtTheFirstChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("append") << "append";
    QTest::newRow("clear") << "clear";
}

// A score table made by another program, without the index on Score that
// the listing's pages follow: reading leaves the file as it is; the first
// change adds the index, and the rows stay.
void TestScoreStore::tableMadeElsewhereGetsTheIndexAtTheFirstChange()
{
    QFETCH(QString, change);
    WorkDir work;
    makeScoreFile(work.file(), {{QStringLiteral("Durand"), QStringLiteral("Léa"), 8, QStringLiteral("20*10")},
                                {QStringLiteral("Martin"), QStringLiteral("Paul"), 30, QStringLiteral("40*25")}});
    // Opens the file anew at each call, so it sees the current state and holds no connection while
    // the store works. The pattern looks for the column list "(Score)" in the index's own SQL,
    // whatever the index is called; an index on several columns would not match.
    const auto indexes = [&] {
        Db db(work.file());
        return db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Scores' "
                                      "AND sql LIKE '%(Score)%'"));
    };
    QVERIFY(indexes().isEmpty());
    const QByteArray before = bytesOf(work.file());

    ScoreStore store;
    bool ok = false;
    // The page of 10 is larger than the table, so both rows must come back even without the index.
    QCOMPARE(store.ListScoresPage(0, 10, &ok).size(), 2);
    QVERIFY(ok);
    QCOMPARE(bytesOf(work.file()), before);

    if (change == "append")
        QVERIFY2(store.AppendScore(QStringLiteral("Petit"), QStringLiteral("Zoé"), 2, 5, 5), qPrintable(store.errorMessage()));
    else
        QVERIFY2(store.ClearScores(), qPrintable(store.errorMessage()));
    // Exactly one index: the change adds it even when that change is a clear. The two rows then
    // become three after an append and none after a clear.
    QCOMPARE(indexes().size(), 1);
    QCOMPARE(storedRows(work.file()).size(), change == "append" ? 3 : 0);
}

QTEST_GUILESS_MAIN(TestScoreStore)
#include "tst_scorestore.moc"
