// SPDX-License-Identifier: GPL-3.0-or-later
#include "scorestore.h"
#include "scoreserver.h"
#include "serversetting.h"

#include <version.h>

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

using Failure = ScoreStore::Failure;
using Operation = ScoreStore::Operation;

// The names are bound as UTF-8 bytes and made texts by the statement: SQLite
// reads a UTF-16 text that starts with U+FEFF or U+FFFE as a byte order mark,
// and would drop that character or swap the bytes of the whole name.
const QLatin1StringView InsertStatement("INSERT INTO Scores (Nom,Prenom,Score,Niveau) "
                                        "VALUES (CAST(? AS TEXT),CAST(? AS TEXT),?,?);");
const QLatin1StringView ClearStatement("DELETE FROM Scores;");

// The texts as a row gives them: the file's as they are; the server's as
// their UTF-8 bytes, which the store decodes itself, since Qt's driver
// decodes them dropping a U+FEFF at the start of a name.
QString textColumn(const QString &expression, bool server)
{
    return server ? QStringLiteral("convert_to(%1, 'UTF8')").arg(expression) : expression;
}

// The columns of a listing, each text given by bounded (the text itself, or
// a bounded form of it).
QString rowColumns(bool server, const std::function<QString(QLatin1StringView, bool)> &bounded)
{
    return QStringLiteral("SELECT Id, ") + textColumn(bounded(QLatin1StringView("Nom"), true), server)
           + QStringLiteral(", ") + textColumn(bounded(QLatin1StringView("Prenom"), true), server)
           + QStringLiteral(", ") + bounded(QLatin1StringView("Score"), false) + QStringLiteral(", ")
           + textColumn(bounded(QLatin1StringView("Niveau"), true), server) + QStringLiteral(" FROM Scores ");
}

QString whole(QLatin1StringView column, bool)
{
    return QString(column);
}

QString listStatement(bool server)
{
    return rowColumns(server, whole) + QStringLiteral("ORDER BY Score DESC;");
}

// The listing a page at a time, for the viewer: the same order, with equal
// scores newest first so that pages never overlap. Both keys follow the index
// on Score (whose entries are ordered by Score, then Id), so a page costs
// no sort of the table.
QString pageStatement(bool server)
{
    return rowColumns(server, whole) + QStringLiteral("ORDER BY Score DESC, Id DESC LIMIT ? OFFSET ?;");
}

// The same page with each text bounded to about `characters` characters. In
// the file a text is cut only when its bytes could make more than
// `characters` characters (four bytes at most each); the cut counts
// characters, and its mark says that more follows, also when a null
// character ended the start. A score stored as a text is bounded the same
// way; a number is left as it is, its type with it. The server's texts are
// texts, whose length counts characters, and its score is a number.
QString boundedPageStatement(int characters, bool server)
{
    const auto bounded = [&](QLatin1StringView name, bool text) {
        if (server) {
            if (!text)
                return QString(name);
            return QStringLiteral("CASE WHEN length(%1) > %2 THEN substr(%1, 1, %2) || chr(8230) ELSE %1 END")
                .arg(name)
                .arg(characters);
        }
        return QStringLiteral("CASE WHEN length(CAST(%1 AS BLOB)) > %2 THEN substr(CAST(%1 AS TEXT), 1, %3) || char(8230) ELSE %1 END")
            .arg(name)
            .arg(qint64(characters) * 4)
            .arg(characters);
    };
    return rowColumns(server, bounded) + QStringLiteral("ORDER BY Score DESC, Id DESC LIMIT ? OFFSET ?;");
}
const QLatin1StringView CountStatement("SELECT COUNT(*) FROM Scores;");
// What the schema says of Scores: the table itself and whatever hangs on it
// (indexes, triggers), or a view or virtual table of that name.
const QLatin1StringView TableSchema("SELECT type, name, sql FROM sqlite_master "
                                    "WHERE name = 'Scores' COLLATE NOCASE OR tbl_name = 'Scores' COLLATE NOCASE;");
const QLatin1StringView TableColumns("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('Scores');");

const QLatin1StringView CreateTable("CREATE TABLE IF NOT EXISTS Scores ("
                                    "Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Nom TEXT, Prenom TEXT, Score INTEGER, Niveau TEXT);");
const QLatin1StringView CreateIndex("CREATE INDEX IF NOT EXISTS ScoresByScore ON Scores (Score);");

// A commit is on the disk when it returns: the database file and its journal
// are synced at every step (FULL, whatever SQLite's build chose). What FULL
// leaves out, the folder once the journal is gone, the store syncs itself
// when the connection has let go of the file, so that other copies of the
// game never wait for it.
const QLatin1StringView DurableCommits("PRAGMA synchronous=FULL;");

const QString ForeignTable = QStringLiteral("il ne contient pas la table des scores attendue");

// SQLite's primary result codes that get a message of their own, and the
// extended ones the store tells apart.
enum SqliteCode {
    SqliteError = 1,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteNoMemory = 7,
    SqliteReadOnly = 8,
    SqliteIoError = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteConstraint = 19,
    SqliteNotADatabase = 26,
};

int codeOf(const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    return isNumber ? code : -1;
}

// Extended codes keep the primary one in the low byte.
int primaryCodeOf(const QSqlError &error)
{
    const int code = codeOf(error);
    return code < 0 ? -1 : code & 0xff;
}

QString detailsOf(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    if (text.isEmpty())
        return {};
    const int code = codeOf(error);
    return code < 0 ? text : QStringLiteral("SQLite %1 : %2").arg(code).arg(text);
}

QString reasonFor(const QSqlError &error, Operation op, bool wal)
{
    const QString detail = error.databaseText();
    switch (primaryCodeOf(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("il est utilisé par un autre programme");
    case SqliteReadOnly:
        if (op == Operation::List) {
            // Reading asks for no right to write, except in two cases that
            // the file's state imposes.
            if (wal)
                return QStringLiteral("il est au format WAL, qui ne peut être lu que si son dossier "
                                      "est accessible en écriture, et il ne l'est pas");
            return QStringLiteral("une écriture interrompue doit y être annulée avant de le lire, "
                                  "ce qui demande d'y écrire, et ce n'est pas permis");
        }
        return QStringLiteral("il est en lecture seule");
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return QStringLiteral("il est endommagé ou n'est pas un fichier de scores de %1")
            .arg(QString::fromUtf8(vorandel::AppTitle));
    case SqliteFull:
        return QStringLiteral("le disque est plein");
    case SqliteCantOpen:
        return QStringLiteral("il ne peut pas être ouvert");
    case SqliteIoError:
        return QStringLiteral("erreur de lecture ou d'écriture");
    case SqliteNoMemory:
        return QStringLiteral("mémoire insuffisante");
    case SqliteConstraint:
        // A constraint of the table refused our row: the table is not ours.
        return ForeignTable;
    case SqliteError:
        if (detail.contains(QLatin1StringView("no such table")) || detail.contains(QLatin1StringView("no such column"))
            || detail.contains(QLatin1StringView("has no column")))
            return ForeignTable;
        return QStringLiteral("erreur de la base de données");
    default:
        return QStringLiteral("erreur de la base de données");
    }
}

enum class OpenMode { ReadOnly, ReadWrite };

// Opens a connection of its own on the file at uri, hands it to body, then
// closes and removes the connection. The file is never created here: SQLite
// is told to open an existing file only.
bool withConnection(const QString &uri, OpenMode mode, int busyTimeout, Failure &failure,
                    const std::function<bool(QSqlDatabase &, Failure &)> &body)
{
    static QAtomicInteger<quint64> serial;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        failure.reason = QStringLiteral("le pilote SQLite est introuvable");
        return false;
    }
    const QString name = QStringLiteral("vorandel-scores-%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=ro or mode=rw makes SQLite refuse to create a missing file.
        db.setDatabaseName(uri + (mode == OpenMode::ReadOnly ? QLatin1StringView("?mode=ro")
                                                             : QLatin1StringView("?mode=rw")));
        QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout);
        if (mode == OpenMode::ReadOnly)
            options += QLatin1StringView(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        if (db.open()) {
            ok = body(db, failure);
            db.close();
        } else {
            failure.error = db.lastError();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool execute(QSqlQuery &query, Failure &failure)
{
    if (query.exec())
        return true;
    failure.error = query.lastError();
    return false;
}

bool execute(QSqlQuery &query, const QString &statement, Failure &failure)
{
    if (query.exec(statement))
        return true;
    failure.error = query.lastError();
    return false;
}

// After the rows of query have been stepped through: whether they all came,
// rather than a row that could not be read ending them early.
bool readToTheEnd(const QSqlQuery &query, Failure &failure)
{
    if (!query.lastError().isValid())
        return true;
    failure.error = query.lastError();
    return false;
}

// Whether Scores is a table as the game makes it: an ordinary table, not a
// view or a virtual table, with no trigger. A view or a trigger is a program
// of its own that the file's author wrote, and may run without end (a
// recursive query), refuse our rows or change other tables.
bool checkSchema(QSqlDatabase &db, Failure &failure)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!execute(query, TableSchema, failure))
        return false;
    bool plainTable = false;
    bool fits = true;
    while (query.next()) {
        const QString type = query.value(0).toString();
        const bool named = query.value(1).toString().compare(QLatin1StringView("Scores"), Qt::CaseInsensitive) == 0;
        if (type == QLatin1StringView("table") && named)
            plainTable = !query.value(2).toString().trimmed().startsWith(QLatin1StringView("CREATE VIRTUAL"),
                                                                         Qt::CaseInsensitive);
        else if (type != QLatin1StringView("index"))
            fits = false;  // a view or a trigger
    }
    if (!readToTheEnd(query, failure))
        return false;
    if (!plainTable || !fits) {
        failure.reason = ForeignTable;
        return false;
    }
    return true;
}

// Whether the table Scores takes our rows: it is a table as the game makes
// it (checkSchema), it has our five columns, and every column that our
// insert leaves out (Id and any other) may be left empty or has a default,
// Id also being free as the table's row number. A table that our rows cannot
// go into belongs to someone else, for every operation: it is never listed,
// appended to or emptied.
bool checkTable(QSqlDatabase &db, Failure &failure)
{
    if (!checkSchema(db, failure))
        return false;
    struct Column
    {
        QString name;
        QString type;
        bool notNull;
        bool hasDefault;
        int key;
    };
    QList<Column> columns;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!execute(query, TableColumns, failure))
            return false;
        while (query.next())
            columns.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt() != 0,
                            !query.value(3).isNull(), query.value(4).toInt()});
        if (!readToTheEnd(query, failure))
            return false;
    }
    const auto named = [&](QLatin1StringView name) {
        return std::find_if(columns.cbegin(), columns.cend(), [&](const Column &c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;  // as SQLite compares names
        });
    };
    const QLatin1StringView given[] = {QLatin1StringView("Nom"), QLatin1StringView("Prenom"),
                                       QLatin1StringView("Score"), QLatin1StringView("Niveau")};
    bool fits = named(QLatin1StringView("Id")) != columns.cend();
    for (QLatin1StringView name : given)
        fits = fits && named(name) != columns.cend();
    const int keyColumns = int(std::count_if(columns.cbegin(), columns.cend(), [](const Column &c) { return c.key > 0; }));
    for (const Column &column : columns) {
        const bool isGiven = std::any_of(std::begin(given), std::end(given), [&](QLatin1StringView name) {
            return column.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        const bool isRowNumber = column.key == 1 && keyColumns == 1
                                 && column.type.compare(QLatin1StringView("INTEGER"), Qt::CaseInsensitive) == 0;
        if (!isGiven && column.notNull && !column.hasDefault && !isRowNumber)
            fits = false;
    }
    if (!fits)
        failure.reason = ForeignTable;
    return fits;
}

// A text of a row: as the file gives it, or decoded from the server's
// bytes with a U+FEFF at the start kept as the character it is.
QString textOf(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QByteArray)
        return value.toString();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(value.toByteArray());
}

// Reads the rows that query gives into rows; a row that cannot be read ends
// the listing with an error.
bool readRows(QSqlQuery &query, QList<ScoreRow> &rows, Failure &failure)
{
    rows.clear();
    if (!execute(query, failure))
        return false;
    while (query.next()) {
        rows.append({query.value(0).toLongLong(), textOf(query.value(1)), textOf(query.value(2)),
                     query.value(3), textOf(query.value(4))});
    }
    return readToTheEnd(query, failure);
}

// A prepared statement for one operation: on the file, a query of its own
// prepared afresh; on the server, the one kept with the connection
// (ScoreServer::prepared). Values are bound by position, which a kept query
// takes anew at every use.
class Statement
{
public:
    Statement(QSqlDatabase &db, const QString &text, Failure &failure)
    {
        if (db.driverName() == QLatin1StringView("QPSQL")) {
            m_query = ScoreServer::prepared(db, text, failure.error);
            return;
        }
        m_own.emplace(db);
        m_own->setForwardOnly(true);
        if (m_own->prepare(text))
            m_query = &*m_own;
        else
            failure.error = m_own->lastError();
    }
    ~Statement()
    {
        if (m_query)
            m_query->finish();
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepared() const { return m_query != nullptr; }
    QSqlQuery &query() { return *m_query; }

private:
    std::optional<QSqlQuery> m_own;
    QSqlQuery *m_query = nullptr;
};

// Inserts one row of ours: the names (as UTF-8 bytes for the file, see
// InsertStatement; as texts for the server, which would take bytes for
// binary data), the score and the level.
bool insertRow(QSqlDatabase &db, const QVariant &nom, const QVariant &prenom, int score, const QString &niveau,
               Failure &failure)
{
    Statement insert(db, InsertStatement, failure);
    if (!insert.prepared())
        return false;
    QSqlQuery &query = insert.query();
    query.bindValue(0, nom);
    query.bindValue(1, prenom);
    query.bindValue(2, score);
    query.bindValue(3, niveau);
    return execute(query, failure);
}

} // namespace

ScoreStore::ScoreStore() : ScoreStore(ServerSetting::configured())
{
}

ScoreStore::ScoreStore(const QDir &directory) : m_file(directory)
{
}

ScoreStore::ScoreStore(const ServerSetting &setting)
{
    if (setting.isSet())
        m_server = std::make_shared<const ScoreServer>(setting);
}

ScoreStore::~ScoreStore() = default;
ScoreStore::ScoreStore(const ScoreStore &) = default;
ScoreStore &ScoreStore::operator=(const ScoreStore &) = default;

void ScoreStore::succeed()
{
    m_error.clear();
    m_details.clear();
    m_busy = false;
}

void ScoreStore::fail(Operation op, const QString &reason, const QString &details)
{
    QString what;
    switch (op) {
    case Operation::Append:
        what = QStringLiteral("Le score n'a pas pu être enregistré");
        break;
    case Operation::List:
        what = QStringLiteral("Les scores n'ont pas pu être lus");
        break;
    case Operation::Clear:
        what = QStringLiteral("Les scores n'ont pas pu être effacés");
        break;
    }
    QString where;
    if (!m_server)
        where = QStringLiteral(" dans le fichier « %1 »").arg(m_file.displayPath());
    else if (m_server->setting().problem().isEmpty())
        where = QStringLiteral(" sur le serveur « %1 »").arg(m_server->setting().displayName());
    else
        where = QStringLiteral(" sur le serveur de scores");  // a setting that cannot be used may hold a password
    m_error = what + where + QStringLiteral(" : ") + reason + QLatin1Char('.');
    m_details = details;
}

void ScoreStore::fail(Operation op, const Failure &failure)
{
    if (!failure.reason.isEmpty()) {
        fail(op, failure.reason, detailsOf(failure.error));
        return;
    }
    const int code = primaryCodeOf(failure.error);
    m_busy = code == SqliteBusy || code == SqliteLocked;
    fail(op, reasonFor(failure.error, op, m_file.isWal()), detailsOf(failure.error));
}

bool ScoreStore::prepareFile(Operation op)
{
    succeed();
    const int busyTimeout = m_busyTimeout;
    const ScoreFile::Builder build = [busyTimeout](const QString &uri, ScoreFile::Problem &problem) {
        Failure failure;
        const bool built = withConnection(uri, OpenMode::ReadWrite, busyTimeout, failure,
                                          [](QSqlDatabase &db, Failure &f) {
                                              QSqlQuery query(db);
                                              return execute(query, DurableCommits, f)
                                                     && execute(query, CreateTable, f)
                                                     && execute(query, CreateIndex, f);
                                          });
        if (!built)
            problem = {failure.reason.isEmpty() ? reasonFor(failure.error, Operation::Append, false) : failure.reason,
                       detailsOf(failure.error)};
        return built;
    };
    ScoreFile::Problem problem;
    if (m_file.prepare(build, problem))
        return true;
    fail(op, problem.reason, problem.details);
    return false;
}

// Runs a changing operation on a connection that may write, each commit
// durable.
bool ScoreStore::write(Operation op, const Body &body)
{
    if (m_server) {
        succeed();
        ScoreFile::Problem problem;
        if (m_server->run(op, body, problem))
            return true;
        fail(op, problem.reason, problem.details);
        return false;
    }
    if (!prepareFile(op))
        return false;
    // Stale files of a creation cut short go with the next change.
    m_file.removeStaleTemporaries();
    Failure failure;
    const bool ok = withConnection(m_file.uri(), OpenMode::ReadWrite, m_busyTimeout, failure,
                                   [&](QSqlDatabase &db, Failure &f) {
                                       QSqlQuery query(db);
                                       if (!execute(query, DurableCommits, f) || !checkTable(db, f) || !body(db, f))
                                           return false;
                                       // A table made by another program may lack the index the
                                       // listing's pages follow; without it a page far down a large
                                       // table sorts the whole table. Once the change is made the
                                       // table is known to take our rows, and the index is added;
                                       // the change stands even if that fails.
                                       Failure ignored;
                                       execute(query, CreateIndex, ignored);
                                       return true;
                                   });
    if (!ok) {
        fail(op, failure);
        return false;
    }
    // In the rollback-journal mode a journal that a power cut brings back
    // would undo the commit at the next start: its removal must reach the
    // disk before the player is told the change is made.
    ScoreFile::Problem problem;
    if (!m_file.syncFolder(problem)) {
        fail(op, problem.reason, problem.details);
        return false;
    }
    return true;
}

bool ScoreStore::AppendScore(const QString &FamilyName, const QString &FirstName, Integer GameScore,
                             Integer BoardWidth, Integer BoardHeight)
{
    // A null byte array would be bound as NULL; the names are stored as
    // texts, empty ones included.
    const bool server = onServer();
    if (server && (FamilyName.contains(QChar(0)) || FirstName.contains(QChar(0)))) {
        // The server's texts cannot hold it: the score is refused before
        // anything is sent.
        succeed();
        fail(Operation::Append,
             QStringLiteral("un nom contient un caractère que le serveur ne peut pas enregistrer (un caractère nul)"),
             {});
        return false;
    }
    const auto bound = [server](const QString &text) {
        if (server)
            return QVariant(text.isNull() ? QStringLiteral("") : text);
        const QByteArray bytes = text.toUtf8();
        return QVariant(bytes.isNull() ? QByteArray("") : bytes);
    };
    const QVariant nom = bound(FamilyName);
    const QVariant prenom = bound(FirstName);
    const QString niveau = QString::number(BoardWidth) + QLatin1Char('*') + QString::number(BoardHeight);
    return write(Operation::Append, [&](QSqlDatabase &db, Failure &failure) {
        return insertRow(db, nom, prenom, static_cast<int>(GameScore), niveau, failure);
    });
}

bool ScoreStore::ClearScores()
{
    if (onServer()) {
        // The server's table has been checked to take any row of ours.
        return write(Operation::Clear, [](QSqlDatabase &db, Failure &failure) {
            QSqlQuery query(db);
            return execute(query, ClearStatement, failure);
        });
    }
    return write(Operation::Clear, [](QSqlDatabase &db, Failure &failure) {
        // A table whose constraints refuse our rows (a check, a strict type)
        // is not ours, and is not emptied either: inside the transaction that
        // empties the table, a row of ours goes in first and is taken back.
        // Refused, the whole transaction is undone and the file stays as it
        // was. So it is when the commit (the release of the savepoint, which
        // opened the transaction) finds the file held by another program: the
        // transaction is rolled back whole, at once, rather than committed
        // again with a second wait.
        QSqlQuery query(db);
        const auto undo = [&db] {
            QSqlQuery rollback(db);
            rollback.exec(QStringLiteral("ROLLBACK;"));
        };
        if (!execute(query, QStringLiteral("SAVEPOINT reset;"), failure))
            return false;
        const bool emptied = insertRow(db, QByteArray(""), QByteArray(""), 0, QStringLiteral("1*1"), failure)
                             && execute(query, QStringLiteral("ROLLBACK TO reset;"), failure)
                             && execute(query, ClearStatement, failure)
                             && execute(query, QStringLiteral("RELEASE reset;"), failure);
        if (!emptied)
            undo();
        return emptied;
    });
}

// Runs a reading statement through body, on a connection of its own.
bool ScoreStore::read(const Body &body)
{
    if (m_server) {
        succeed();
        ScoreFile::Problem problem;
        if (m_server->run(Operation::List, body, problem))
            return true;
        fail(Operation::List, problem.reason, problem.details);
        return false;
    }
    if (!prepareFile(Operation::List))
        return false;
    const auto checked = [&](QSqlDatabase &db, Failure &f) { return checkTable(db, f) && body(db, f); };
    Failure failure;
    bool ok = withConnection(m_file.uri(), OpenMode::ReadOnly, m_busyTimeout, failure, checked);
    // A copy of the game that died while writing leaves a journal that the
    // next reader must play back into the file first, and a read-only
    // connection may not: SQLite says so (it has checked that no live writer
    // holds the journal), and the read runs once more on a connection that
    // may write. A file busy with a live writer is never read twice.
    if (!ok && failure.reason.isEmpty() && primaryCodeOf(failure.error) == SqliteReadOnly) {
        failure = {};
        ok = withConnection(m_file.uri(), OpenMode::ReadWrite, m_busyTimeout, failure,
                            [&](QSqlDatabase &db, Failure &f) {
                                QSqlQuery query(db);
                                return execute(query, DurableCommits, f) && checked(db, f);
                            });
    }
    if (!ok)
        fail(Operation::List, failure);
    return ok;
}

QList<ScoreRow> ScoreStore::ListScores(bool *ok)
{
    QList<ScoreRow> rows;
    const bool listed = read([&](QSqlDatabase &db, Failure &failure) {
        Statement list(db, listStatement(onServer()), failure);
        return list.prepared() && readRows(list.query(), rows, failure);
    });
    if (!listed)
        rows.clear();
    if (ok)
        *ok = listed;
    return rows;
}

QList<ScoreRow> ScoreStore::ListScoresPage(int offset, int limit, bool *ok)
{
    QList<ScoreRow> rows;
    const bool listed = read([&](QSqlDatabase &db, Failure &failure) {
        Statement page(db, m_textBound > 0 ? boundedPageStatement(m_textBound, onServer()) : pageStatement(onServer()),
                       failure);
        if (!page.prepared())
            return false;
        page.query().bindValue(0, limit);
        page.query().bindValue(1, offset);
        return readRows(page.query(), rows, failure);
    });
    if (!listed)
        rows.clear();
    if (ok)
        *ok = listed;
    return rows;
}

int ScoreStore::CountScores(bool *ok)
{
    int count = 0;
    const bool counted = read([&](QSqlDatabase &db, Failure &failure) {
        Statement statement(db, CountStatement, failure);
        if (!statement.prepared())
            return false;
        QSqlQuery &query = statement.query();
        if (!execute(query, failure))
            return false;
        if (!query.next()) {
            failure.error = query.lastError();
            return false;
        }
        count = query.value(0).toInt();
        return true;
    });
    if (ok)
        *ok = counted;
    return counted ? count : 0;
}
