#include "scorestore.h"

#include "platform/messagebox.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

const QString ScoreStore::FileName = QStringLiteral("Vorandel.mdb");

namespace {

// The names are bound as UTF-8 bytes and made texts by the statement: SQLite
// reads a UTF-16 text that starts with U+FEFF or U+FFFE as a byte order mark,
// and would drop that character or swap the bytes of the whole name.
const QLatin1StringView InsertStatement("INSERT INTO Scores (Nom,Prenom,Score,Niveau) "
                                        "VALUES (CAST(? AS TEXT),CAST(? AS TEXT),?,?);");
const QLatin1StringView ListStatement("SELECT Id, Nom, Prenom, Score, Niveau FROM Scores ORDER BY Score DESC;");
const QLatin1StringView ClearStatement("DELETE FROM Scores;");
// The listing a page at a time, for the viewer: the same order, with equal
// scores newest first so that pages never overlap. Both keys follow the index
// on Score (whose entries are ordered by Score, then Id), so a page costs
// no sort of the table.
const QLatin1StringView PageStatement("SELECT Id, Nom, Prenom, Score, Niveau FROM Scores "
                                      "ORDER BY Score DESC, Id DESC LIMIT ? OFFSET ?;");
const QLatin1StringView CountStatement("SELECT COUNT(*) FROM Scores;");
// Fails unless the table Scores has all our columns; reads nothing.
const QLatin1StringView CheckTable("SELECT Id, Nom, Prenom, Score, Niveau FROM Scores LIMIT 0;");

const QLatin1StringView CreateTable("CREATE TABLE IF NOT EXISTS Scores ("
                                    "Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Nom TEXT, Prenom TEXT, Score INTEGER, Niveau TEXT);");
const QLatin1StringView CreateIndex("CREATE INDEX IF NOT EXISTS ScoresByScore ON Scores (Score);");

// Every SQLite file starts with these 16 bytes.
const QByteArray SqliteHeader("SQLite format 3\0", 16);

// SQLite's primary result codes that get a message of their own.
enum SqliteCode {
    SqliteError = 1,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoError = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADatabase = 26,
};

QString reasonFor(const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;  // extended codes keep the primary one in the low byte
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    QString reason;
    switch (isNumber ? code : -1) {
    case SqliteBusy:
    case SqliteLocked:
        reason = QStringLiteral("il est utilisé par un autre programme");
        break;
    case SqliteReadOnly:
        reason = QStringLiteral("il est en lecture seule");
        break;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        reason = QStringLiteral("il est endommagé ou n'est pas un fichier de scores de Vorandel");
        break;
    case SqliteFull:
        reason = QStringLiteral("le disque est plein");
        break;
    case SqliteCantOpen:
        reason = QStringLiteral("il ne peut pas être ouvert");
        break;
    case SqliteIoError:
        reason = QStringLiteral("erreur de lecture ou d'écriture");
        break;
    case SqliteError:
        if (detail.contains(QLatin1StringView("no such table")) || detail.contains(QLatin1StringView("no such column"))
            || detail.contains(QLatin1StringView("has no column"))) {
            reason = QStringLiteral("il ne contient pas la table des scores attendue");
            break;
        }
        Q_FALLTHROUGH();
    default:
        reason = QStringLiteral("erreur de la base de données");
        break;
    }
    return detail.isEmpty() ? reason : reason + QStringLiteral(" (") + detail + QLatin1Char(')');
}

enum class OpenMode { ReadOnly, ReadWrite };

// Opens a connection of its own on the file at path, hands it to body, then
// closes and removes the connection. The file is never created here: SQLite
// is told to open an existing file only.
bool withConnection(const QString &path, OpenMode mode, int busyTimeout, QString &reason,
                    const std::function<bool(QSqlDatabase &, QSqlError &)> &body)
{
    static QAtomicInteger<quint64> serial;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        reason = QStringLiteral("le pilote SQLite est introuvable");
        return false;
    }
    const QString name = QStringLiteral("vorandel-scores-%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // A file: URI with mode=ro or mode=rw makes SQLite refuse to create a
        // missing file; the path is percent-encoded so that no character of it
        // is read as part of the URI syntax.
        QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
        uri += mode == OpenMode::ReadOnly ? QLatin1StringView("?mode=ro") : QLatin1StringView("?mode=rw");
        db.setDatabaseName(uri);
        QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout);
        if (mode == OpenMode::ReadOnly)
            options += QLatin1StringView(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        QSqlError error;
        if (db.open()) {
            ok = body(db, error);
            db.close();
        } else {
            error = db.lastError();
        }
        if (!ok)
            reason = reasonFor(error);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool execute(QSqlQuery &query, QSqlError &error)
{
    if (query.exec())
        return true;
    error = query.lastError();
    return false;
}

bool execute(QSqlQuery &query, const QString &statement, QSqlError &error)
{
    if (query.exec(statement))
        return true;
    error = query.lastError();
    return false;
}

// Puts a complete file in place under target, but only if nothing of that
// name exists yet: an existing file is never replaced. Returns false with
// errno EEXIST when someone else was first.
bool linkNoReplace(const QString &source, const QString &target)
{
#ifdef Q_OS_LINUX
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system knows no RENAME_NOREPLACE: a hard link is just as atomic.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
#elif defined(Q_OS_UNIX)
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
#else
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        errno = EEXIST;
        return false;
    }
    return QFile::rename(source, target);
#endif
}

} // namespace

ScoreStore::ScoreStore(const QDir &directory)
    : m_path(directory.absoluteFilePath(FileName))
{
}

void ScoreStore::fail(Operation op, const QString &reason)
{
    const QString file = QDir::toNativeSeparators(m_path);
    QString what;
    switch (op) {
    case Operation::Append:
        what = QStringLiteral("Le score n'a pas pu être enregistré dans le fichier « %1 »");
        break;
    case Operation::List:
        what = QStringLiteral("Les scores n'ont pas pu être lus dans le fichier « %1 »");
        break;
    case Operation::Clear:
        what = QStringLiteral("Les scores n'ont pas pu être effacés dans le fichier « %1 »");
        break;
    }
    m_error = what.arg(file) + QStringLiteral(" : ") + reason + QLatin1Char('.');
}

void ScoreStore::reportError(QWidget *parent) const
{
    platform::inform(parent, m_error, QStringLiteral("Vorandel"));
}

// Makes sure the file is there and looks like an SQLite database before any
// connection touches it. SQLite would "open" any file and only complain at the
// first statement, and would turn an empty file into a database of its own.
bool ScoreStore::prepareFile(Operation op)
{
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return createFile(op);
    if (info.isDir()) {
        fail(op, QStringLiteral("c'est un dossier et non un fichier"));
        return false;
    }
    // A named pipe or a device would block the reading below, or feed it
    // without end.
    if (info.exists() && !info.isFile()) {
        fail(op, QStringLiteral("ce n'est pas un fichier ordinaire"));
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(op, QStringLiteral("il ne peut pas être lu (%1)").arg(file.errorString()));
        return false;
    }
    const QByteArray header = file.read(SqliteHeader.size());
    file.close();
    if (header != SqliteHeader) {
        fail(op, QStringLiteral("ce n'est pas un fichier de scores de Vorandel"));
        return false;
    }
    return true;
}

// A fresh install: the database is built under a temporary name beside its
// final place and then put there in one step that fails if the name has been
// taken meanwhile, so that two copies of the game starting together never
// see a half-made file, and neither overwrites the other's.
bool ScoreStore::createFile(Operation op)
{
    const QFileInfo info(m_path);
    QTemporaryFile temporary(info.absoluteDir().filePath(FileName + QStringLiteral(".XXXXXX")));
    if (!temporary.open()) {
        fail(op, QStringLiteral("il ne peut pas être créé (%1)").arg(temporary.errorString()));
        return false;
    }
    temporary.close();

    QString reason;
    const bool built = withConnection(temporary.fileName(), OpenMode::ReadWrite, m_busyTimeout, reason,
                                      [](QSqlDatabase &db, QSqlError &error) {
                                          QSqlQuery query(db);
                                          return execute(query, CreateTable, error)
                                                 && execute(query, CreateIndex, error);
                                      });
    if (!built) {
        fail(op, QStringLiteral("il ne peut pas être créé (%1)").arg(reason));
        return false;
    }
    if (linkNoReplace(temporary.fileName(), m_path)) {
        temporary.setAutoRemove(false);
        return true;
    }
    if (errno == EEXIST)
        return prepareFile(op);  // another copy of the game made it first: use theirs
    fail(op, QStringLiteral("il ne peut pas être créé (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

bool ScoreStore::AppendScore(const QString &FamilyName, const QString &FirstName, Integer GameScore,
                             Integer BoardWidth, Integer BoardHeight)
{
    m_error.clear();
    if (!prepareFile(Operation::Append))
        return false;
    // A null byte array would be bound as NULL; the names are stored as
    // texts, empty ones included.
    const auto utf8 = [](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        return bytes.isNull() ? QByteArray("") : bytes;
    };
    const QByteArray nom = utf8(FamilyName);
    const QByteArray prenom = utf8(FirstName);
    const QString niveau = QString::number(BoardWidth) + QLatin1Char('*') + QString::number(BoardHeight);

    QString reason;
    const bool ok = withConnection(m_path, OpenMode::ReadWrite, m_busyTimeout, reason,
                                   [&](QSqlDatabase &db, QSqlError &error) {
                                       QSqlQuery query(db);
                                       if (!execute(query, CheckTable, error))
                                           return false;
                                       if (!query.prepare(InsertStatement)) {
                                           error = query.lastError();
                                           return false;
                                       }
                                       query.addBindValue(nom);
                                       query.addBindValue(prenom);
                                       query.addBindValue(static_cast<int>(GameScore));
                                       query.addBindValue(niveau);
                                       return execute(query, error);
                                   });
    if (!ok)
        fail(Operation::Append, reason);
    return ok;
}

// Runs a reading statement through body, on a connection of its own.
bool ScoreStore::read(const std::function<bool(QSqlDatabase &, QSqlError &)> &body)
{
    m_error.clear();
    if (!prepareFile(Operation::List))
        return false;
    QString reason;
    bool ok = withConnection(m_path, OpenMode::ReadOnly, m_busyTimeout, reason, body);
    // A copy of the game that died while writing leaves a journal that the
    // next reader must play back into the file first, and a read-only
    // connection may not: read once more through one that may write.
    if (!ok && QFileInfo::exists(m_path + QStringLiteral("-journal")))
        ok = withConnection(m_path, OpenMode::ReadWrite, m_busyTimeout, reason, body);
    if (!ok)
        fail(Operation::List, reason);
    return ok;
}

namespace {

// Reads the rows that query gives into rows; a row that cannot be read ends
// the listing with an error.
bool readRows(QSqlQuery &query, QList<ScoreRow> &rows, QSqlError &error)
{
    rows.clear();
    if (!execute(query, error))
        return false;
    while (query.next()) {
        rows.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toLongLong(), query.value(4).toString()});
    }
    if (query.lastError().isValid()) {
        error = query.lastError();
        return false;
    }
    return true;
}

} // namespace

QList<ScoreRow> ScoreStore::ListScores(bool *ok)
{
    QList<ScoreRow> rows;
    const bool listed = read([&](QSqlDatabase &db, QSqlError &error) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(ListStatement)) {
            error = query.lastError();
            return false;
        }
        return readRows(query, rows, error);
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
    const bool listed = read([&](QSqlDatabase &db, QSqlError &error) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(PageStatement)) {
            error = query.lastError();
            return false;
        }
        query.addBindValue(limit);
        query.addBindValue(offset);
        return readRows(query, rows, error);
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
    const bool counted = read([&](QSqlDatabase &db, QSqlError &error) {
        QSqlQuery query(db);
        if (!execute(query, CountStatement, error) || !query.next()) {
            error = query.lastError();
            return false;
        }
        count = query.value(0).toInt();
        return true;
    });
    if (ok)
        *ok = counted;
    return counted ? count : 0;
}

bool ScoreStore::ClearScores()
{
    m_error.clear();
    if (!prepareFile(Operation::Clear))
        return false;
    QString reason;
    const bool ok = withConnection(m_path, OpenMode::ReadWrite, m_busyTimeout, reason,
                                   [](QSqlDatabase &db, QSqlError &error) {
                                       // A table of that name without our columns
                                       // belongs to someone else: leave its rows.
                                       QSqlQuery query(db);
                                       return execute(query, CheckTable, error)
                                              && execute(query, ClearStatement, error);
                                   });
    if (!ok)
        fail(Operation::Clear, reason);
    return ok;
}
