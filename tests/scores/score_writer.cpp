// SPDX-License-Identifier: GPL-3.0-or-later
// A second copy of the game for the stress tests, in one of three modes:
//
//   score_writer DIRECTORY TAG loop
//       Appends rows Nom = TAG, Prenom = 0, 1, 2, ... (Score the same number)
//       until it is killed, and lists the table after every 16th row. Each
//       index is written to standard output, as one line, only once
//       AppendScore has returned true. On a failure: "ECHEC " and the text of
//       the store's message box on one line, exit status 2.
//
//   score_writer DIRECTORY TAG hold
//       Opens the score file with a connection of its own and, inside one
//       transaction that it never ends, inserts rows until uncommitted pages
//       have been written into the file itself; then writes "held" and waits
//       to be killed. What it leaves is a file whose last change must be
//       rolled back from its journal.
//
//   score_writer DIRECTORY TAG read
//       Opens the score file with a connection of its own and, inside one
//       transaction that it never ends, reads the table; then writes "held"
//       and waits to be killed. A change of another connection can be made
//       but not committed meanwhile.
//
//   score_writer DIRECTORY TAG ops OP...
//       Runs the operations (append, list, clear) on the store one after the
//       other and writes one line for each: "OP ok ROWS" or "OP ECHEC TEXT",
//       TEXT being the message the failure gave (its newlines as "\n").
//
//   score_writer DIRECTORY TAG player OP...
//       Plays the player's part in the game's own dialogs, in DIRECTORY, and
//       writes one line for each operation (names, reset): "names" types TAG
//       and "Prénom" into the identification dialog of a game with a score
//       and presses OK; "reset" is the menu's "Remise à zéro". The line is
//       "OP ok" or "OP ECHEC TEXT", TEXT the message shown; for names it ends
//       with " | NOM / PRENOM", the texts the dialog shows after the message
//       (it stays open; Cancel then closes it). Writes "ready" first, once
//       the toolkit has started.
//
//   score_writer DIRECTORY TAG viewer
//       Lists the table as the score viewer does, one command of standard
//       input at a time: "list" runs the listing again ("list ok ROWS" or
//       "list ECHEC TEXT"), "rows" asks for the family name of every row
//       listed, as a view scrolled over them would ("rows SHOWN", SHOWN the
//       rows whose name could be read); end of input ends the program.

#include "scores/identification.h"
#include "scores/scoresdialogbox.h"
#include "scores/scoresmodel.h"
#include "scores/scorestore.h"
#include "support/recordingfield.h"
#include "support/scripted.h"
#include "support/windows.h"

#include <version.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// One whole line at once, straight to the file descriptor: a process killed
// right after never leaves a line half in a buffer.
void writeLine(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

QString shownText(const ScoreStore &store)
{
    QString text = store.errorMessage().isEmpty() ? QStringLiteral("<aucun message>") : store.errorMessage();
    return text.replace(QLatin1Char('\n'), QLatin1StringView("\\n"));
}

int loop(const QString &directory, const QString &tag)
{
    ScoreStore store{QDir(directory)};
    // A writer in a loop holds the file far more often than a player does:
    // it waits its turn as long as it takes.
    store.setBusyTimeout(30000);
    for (int i = 0; i <= 32767; ++i) {
        if (!store.AppendScore(tag, QString::number(i), static_cast<Integer>(i), 20, 10)) {
                        writeLine(QStringLiteral("ECHEC ") + shownText(store));
            return 2;
        }
        writeLine(QString::number(i));
        if (i % 16 == 15) {
            bool ok = false;
            store.ListScores(&ok);
            if (!ok) {
                                writeLine(QStringLiteral("ECHEC ") + shownText(store));
                return 2;
            }
        }
    }
    return 0;
}

int hold(const QString &directory, const QString &tag)
{
    const QString path = QDir(directory).filePath(ScoreStore::FileName);
    const qint64 sizeBefore = QFileInfo(path).size();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open()) {
        writeLine(QStringLiteral("ECHEC ") + db.lastError().text());
        return 2;
    }
    QSqlQuery query(db);
    // A cache of a few pages makes SQLite write changed pages into the file
    // before the transaction ends.
    if (!query.exec(QStringLiteral("PRAGMA cache_size=2")) || !query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        writeLine(QStringLiteral("ECHEC ") + query.lastError().text());
        return 2;
    }
    const QString filler(2000, QLatin1Char('x'));
    for (int i = 0; i < 2000 && QFileInfo(path).size() <= sizeBefore + 65536; ++i) {
        query.prepare(QStringLiteral("INSERT INTO Scores (Nom,Prenom,Score,Niveau) VALUES (?,?,?,?)"));
        query.addBindValue(tag);
        query.addBindValue(filler);
        query.addBindValue(i);
        query.addBindValue(QStringLiteral("20*10"));
        if (!query.exec()) {
            writeLine(QStringLiteral("ECHEC ") + query.lastError().text());
            return 2;
        }
        // Overwrite rows that were there before, too.
        if (i % 50 == 0) {
            query.prepare(QStringLiteral("UPDATE Scores SET Score = Score + 1000 WHERE Nom <> ?"));
            query.addBindValue(tag);
            if (!query.exec()) {
                writeLine(QStringLiteral("ECHEC ") + query.lastError().text());
                return 2;
            }
        }
    }
    if (QFileInfo(path).size() <= sizeBefore) {
        writeLine(QStringLiteral("ECHEC the file did not grow"));
        return 2;
    }
    writeLine(QStringLiteral("held"));
    for (;;)
        ::pause();
}

int read(const QString &directory)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QDir(directory).filePath(ScoreStore::FileName));
    if (!db.open()) {
        writeLine(QStringLiteral("ECHEC ") + db.lastError().text());
        return 2;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN")) || !query.exec(QStringLiteral("SELECT COUNT(*) FROM Scores"))
        || !query.next()) {
        writeLine(QStringLiteral("ECHEC ") + query.lastError().text());
        return 2;
    }
    writeLine(QStringLiteral("held"));
    for (;;)
        ::pause();
}

int ops(const QString &directory, const QStringList &names)
{
    ScoreStore store{QDir(directory)};
    store.setBusyTimeout(200);
    for (const QString &name : names) {
        bool ok = false;
        qsizetype rows = 0;
        if (name == QLatin1StringView("append")) {
            ok = store.AppendScore(QStringLiteral("Martin"), QStringLiteral("Paul"), 5, 20, 10);
        } else if (name == QLatin1StringView("list")) {
            rows = store.ListScores(&ok).size();
        } else if (name == QLatin1StringView("clear")) {
            ok = store.ClearScores();
        } else {
            QTextStream(stderr) << "unknown operation " << name << '\n';
            return 64;
        }
        if (ok) {
            writeLine(name + QStringLiteral(" ok ") + QString::number(rows));
        } else {
                        writeLine(name + QStringLiteral(" ECHEC ") + shownText(store));
        }
    }
    return 0;
}

// A message the way a line carries it.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1StringView("\\n"));
}

int player(const QString &directory, const QString &tag, const QStringList &names)
{
    if (!QDir::setCurrent(directory)) {
        writeLine(QStringLiteral("ECHEC cannot enter ") + directory);
        return 2;
    }
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    ScriptedMessageBoxes boxes;
    writeLine(QStringLiteral("ready"));
    for (const QString &name : names) {
        boxes.shown.clear();
        if (name == QLatin1StringView("names")) {
            RecordingField game;
            game.Score = 57;
            QString kept;
            // Acts once the dialog runs its own loop: the names, OK, and
            // Cancel should OK have left it open.
            QTimer act;
            act.setInterval(5);
            QObject::connect(&act, &QTimer::timeout, [&] {
                Identification *dialog = windowOf<Identification>();
                if (!dialog || !dialog->isVisible() || QApplication::activeModalWidget() != dialog)
                    return;
                act.stop();
                dialog->nomTA->setText(tag);
                dialog->prenomTA->setText(QStringLiteral("Prénom"));
                dialog->OKButton->click();
                if (dialog->isVisible()) {
                    kept = dialog->nomTA->text() + QStringLiteral(" / ") + dialog->prenomTA->text();
                    dialog->CancelButton->click();
                }
            });
            // The viewer that a recorded score opens, closed at once.
            QTimer closeViewer;
            closeViewer.setInterval(5);
            QObject::connect(&closeViewer, &QTimer::timeout, [] {
                if (ScoresDialogBox *viewer = windowOf<ScoresDialogBox>(); viewer && viewer->isVisible())
                    viewer->close();
            });
            act.start();
            closeViewer.start();
            Identification::run(&owner, game);
            if (boxes.shown.isEmpty())
                writeLine(name + QStringLiteral(" ok"));
            else
                writeLine(name + QStringLiteral(" ECHEC ") + oneLine(boxes.shown.first().text) + QStringLiteral(" | ")
                          + kept);
        } else if (name == QLatin1StringView("reset")) {
            ScoresDialogBox::resetScores(&owner);
            writeLine(boxes.shown.isEmpty() ? name + QStringLiteral(" ok")
                                            : name + QStringLiteral(" ECHEC ") + oneLine(boxes.shown.first().text));
        } else {
            QTextStream(stderr) << "unknown operation " << name << '\n';
            return 64;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}

int viewer(const QString &directory)
{
    if (!QDir::setCurrent(directory)) {
        writeLine(QStringLiteral("ECHEC cannot enter ") + directory);
        return 2;
    }
    ScoresModel model;
    QTextStream input(stdin);
    QString command;
    while (input.readLineInto(&command)) {
        if (command == QLatin1StringView("list")) {
            if (model.reload()) {
                writeLine(QStringLiteral("list ok ") + QString::number(model.rowCount()));
            } else {
                QString text = model.errorMessage();
                writeLine(QStringLiteral("list ECHEC ") + text.replace(QLatin1Char('\n'), QLatin1StringView("\\n")));
            }
        } else if (command == QLatin1StringView("rows")) {
            int shown = 0;
            for (int row = 0; row < model.rowCount(); ++row)
                shown += model.data(model.index(row, 1)).toString().isEmpty() ? 0 : 1;
            writeLine(QStringLiteral("rows ") + QString::number(shown));
        } else {
            QTextStream(stderr) << "unknown command " << command << '\n';
            return 64;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The player's part needs the widgets; the other modes run without them.
    const bool widgets = argc >= 5 && std::strcmp(argv[3], "player") == 0;
    std::unique_ptr<QCoreApplication> app =
        widgets ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    if (widgets)
        return player(args.at(1), args.at(2), args.mid(4));
    if (args.size() >= 4 && args.at(3) == QLatin1StringView("loop") && args.size() == 4)
        return loop(args.at(1), args.at(2));
    if (args.size() >= 4 && args.at(3) == QLatin1StringView("hold") && args.size() == 4)
        return hold(args.at(1), args.at(2));
    if (args.size() == 4 && args.at(3) == QLatin1StringView("read"))
        return read(args.at(1));
    if (args.size() == 4 && args.at(3) == QLatin1StringView("viewer"))
        return viewer(args.at(1));
    if (args.size() >= 5 && args.at(3) == QLatin1StringView("ops"))
        return ops(args.at(1), args.mid(4));
    QTextStream(stderr) << "usage: score_writer DIRECTORY TAG loop|hold|read|viewer|ops OP...|player OP...\n";
    return 64;
}
