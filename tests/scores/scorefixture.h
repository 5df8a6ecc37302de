#pragma once

// Helpers shared by the score tests: a temporary working directory, and a
// direct look at the score file through a connection of the test's own, so
// that what the store wrote is checked independently of the store.

#include "support/workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QSqlRecord>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <memory>

#include <functional>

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

// A database file of ours holding the given (Nom, Prenom, Score, Niveau) rows,
// made without the store.
inline void makeScoreFile(const QString &path, const QList<QVariantList> &rows = {})
{
    Db db(path);
    QVERIFY(db.isOpen());
    QVERIFY2(db.exec(QStringLiteral("CREATE TABLE Scores (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Nom TEXT, Prenom TEXT, Score INTEGER, Niveau TEXT)")),
             qPrintable(db.error()));
    QVERIFY(db.db().transaction());
    for (const QVariantList &row : rows)
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO Scores (Nom,Prenom,Score,Niveau) VALUES (?,?,?,?)"), row),
                 qPrintable(db.error()));
    QVERIFY(db.db().commit());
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
