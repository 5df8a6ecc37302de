// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the score tests: a temporary working directory, and a
// direct look at the score file through a connection of the test's own, so
// that what the store wrote is checked independently of the store.

#include "scores/scoresdialogbox.h"
#include "support/workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

#include <grp.h>
#include <unistd.h>

namespace scorefixture {

using ::WorkDir;

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs statements on the database at path through a connection of the test's
// own; values are bound to the "?" of each statement in turn.
class Db
{
public:
    explicit Db(const QString &path)
        : m_name(QStringLiteral("fixture-%1").arg(++counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        m_ok = db.open();
    }
    ~Db()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    bool isOpen() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(db());
        if (!query.prepare(statement)) {
            m_error = query.lastError().text();
            return false;
        }
        for (const QVariant &v : values)
            query.addBindValue(v);
        if (!query.exec()) {
            m_error = query.lastError().text();
            return false;
        }
        return true;
    }

    // Every row of the result, each as its list of values.
    QList<QVariantList> rows(const QString &statement)
    {
        QList<QVariantList> out;
        QSqlQuery query(db());
        if (!query.exec(statement)) {
            m_error = query.lastError().text();
            return out;
        }
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            out << row;
        }
        return out;
    }

    QString error() const { return m_error; }

private:
    static int &counter()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// The stored rows in the order of their Id: Id, Nom, Prenom, Score, Niveau.
inline QList<QVariantList> storedRows(const QString &path)
{
    Db db(path);
    return db.rows(QStringLiteral("SELECT Id, Nom, Prenom, Score, Niveau FROM Scores ORDER BY Id"));
}

// Adds the given (Nom, Prenom, Score, Niveau) rows to the score table of the
// file at path, in one transaction, without the store.
inline void insertRows(const QString &path, const QList<QVariantList> &rows)
{
    Db db(path);
    QVERIFY(db.isOpen());
    QVERIFY(db.db().transaction());
    for (const QVariantList &row : rows)
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO Scores (Nom,Prenom,Score,Niveau) VALUES (?,?,?,?)"), row),
                 qPrintable(db.error()));
    QVERIFY(db.db().commit());
}

// A database file of ours holding the given (Nom, Prenom, Score, Niveau) rows,
// made without the store.
inline void makeScoreFile(const QString &path, const QList<QVariantList> &rows = {})
{
    {
        Db db(path);
        QVERIFY(db.isOpen());
        QVERIFY2(db.exec(QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                        "Nom TEXT, Prenom TEXT, Score INTEGER, Niveau TEXT)")),
                 qPrintable(db.error()));
    }
    insertRows(path, rows);
}

// The same with `count` rows made by the database itself in one statement,
// as many as a table that has grown for years: `values` gives the row's
// Nom, Prenom, Score and Niveau as expressions of its number x, 1 to count.
inline void makeScoreFile(const QString &path, int count, const QString &values)
{
    makeScoreFile(path);
    Db db(path);
    QVERIFY2(db.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                    "INSERT INTO Scores (Nom, Prenom, Score, Niveau) SELECT %2 FROM n")
                         .arg(QString::number(count), values)),
             qPrintable(db.error()));
}

// The start of the message of a failed operation (append, list or clear) on
// the score file, up to the file's name.
inline QString leadOf(const QString &op)
{
    if (op == QLatin1StringView("append"))
        return QStringLiteral("Le score n'a pas pu être enregistré dans le fichier « ");
    if (op == QLatin1StringView("list"))
        return QStringLiteral("Les scores n'ont pas pu être lus dans le fichier « ");
    return QStringLiteral("Les scores n'ont pas pu être effacés dans le fichier « ");
}

// Reasons the messages give for a file that is not a score file of ours.
inline const QString NotOurs = QStringLiteral("ce n'est pas un fichier de scores de Vorandel");
inline const QString Damaged = QStringLiteral("il est endommagé ou n'est pas un fichier de scores de Vorandel");
inline const QString NoTable = QStringLiteral("il ne contient pas la table des scores attendue");

// When the tests run as root, who may read and write anything, the process
// runs as an ordinary user (nobody), so that rights on files mean something;
// it ends with status 125 when it cannot become that user. Gives whether
// the rights are dropped.
inline bool runAsOrdinaryUser(QProcess &process)
{
    if (::geteuid() != 0)
        return false;
    process.setChildProcessModifier([] {
        const gid_t nogroup = 65534;
        if (::setgroups(1, &nogroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(125);
    });
    return true;
}

// Starts `writer` (the test's second copy of the game) so that it holds the
// score file of directory in the middle of a transaction whose pages have
// reached the file (mode "hold"), or in the middle of a reading transaction
// (mode "read"), and waits until it does.
inline bool startHolder(QProcess &holder, const QString &writer, const QString &directory, const QString &tag,
                        const QString &mode = QStringLiteral("hold"))
{
    holder.start(writer, {directory, tag, mode});
    if (!holder.waitForStarted())
        return false;
    QByteArray out;
    while (!out.contains('\n') && holder.state() == QProcess::Running && holder.waitForReadyRead(30000))
        out += holder.readAllStandardOutput();
    if (out != QByteArray("held\n")) {
        qWarning("the holder said: %s", out.constData());
        return false;
    }
    return true;
}

// A text of `size` UTF-16 units, of names, quotes, accents and characters
// outside the basic plane, as a name pasted or written by another program
// could be.
inline QString longText(qsizetype size)
{
    const QString piece = QStringLiteral("Lefèvre-Œuvray '\";--😀 ");
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    if (text.back().isHighSurrogate())
        text.back() = QLatin1Char('x');
    return text;
}

// Calls action once condition holds, looking every few milliseconds from the
// event loop (so also from inside a modal dialog's loop). Gives up after a
// while, so that a test that went wrong fails instead of hanging. The watch
// ends with scope at the latest, so that it never outlives what it refers to.
inline void whenReady(QObject *scope, std::function<bool()> condition, std::function<void()> action,
                      int timeoutMs = 5000, bool warnOnTimeout = true)
{
    auto *timer = new QTimer(scope);
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *waited += 10;
        if (condition()) {
            timer->stop();
            timer->deleteLater();
            action();
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (warnOnTimeout)
                qWarning("whenReady: condition never held");
        }
    });
    timer->start();
}

// Runs the deletions that closed dialogs asked for.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The widgets of window that Tab visits, in order, starting after the window.
inline QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    QWidget *w = window;
    do {
        w = w->nextInFocusChain();
        if (w != window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window))
            chain << w;
    } while (w != window);
    return chain;
}

// The texts of a row of the viewer's table, as it shows them.
inline QStringList shownRow(const ScoresDialogBox *viewer, int row)
{
    QStringList out;
    const QAbstractItemModel *model = viewer->MaGrille->model();
    for (int column = 0; column < model->columnCount(); ++column)
        out << model->index(row, column).data().toString();
    return out;
}

// What a dialog test runs in: a working directory of its own, an owner
// window on screen, and a scope that owns the test's watches, so that they
// end before the test's locals go.
struct DialogScene
{
    std::unique_ptr<QObject> scope;
    std::unique_ptr<WorkDir> work;
    std::unique_ptr<QWidget> owner;

    // Gives false when the owner window could not be shown.
    bool setUp()
    {
        scope = std::make_unique<QObject>();
        work = std::make_unique<WorkDir>();
        owner = std::make_unique<QWidget>();
        owner->resize(600, 400);
        owner->show();
        return QTest::qWaitForWindowExposed(owner.get());
    }

    void tearDown()
    {
        owner.reset();
        work.reset();
    }
};

} // namespace scorefixture
