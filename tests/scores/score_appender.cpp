// SPDX-License-Identifier: GPL-3.0-or-later
// Appends rows to the score file of a directory from a process of its own:
//   score_appender DIRECTORY TAG COUNT
// appends COUNT rows with Nom = TAG, Prenom = 0 .. COUNT-1, Score = the same
// number, on a 20*10 board. On the first failure the message the game would
// show is written to standard output as its title, a newline and its text,
// and the program exits with status 2. A DIRECTORY of "-" takes the store
// the game's settings name (the server of Scores/Server, else the working
// directory's file).

#include "scores/scorestore.h"

#include <version.h>

#include <QCoreApplication>
#include <QTextStream>

namespace {
constexpr int HammerBusyTimeout = 30000;  // ms
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: score_appender DIRECTORY TAG COUNT\n";
        return 64;
    }
    bool isNumber = false;
    const int count = args.at(3).toInt(&isNumber);
    if (!isNumber || count < 0 || count > 32767)
        return 64;

    ScoreStore store = args.at(1) == QLatin1StringView("-") ? ScoreStore() : ScoreStore{QDir(args.at(1))};
    // The appenders write as fast as they can, all at once, far more often
    // than players do: each waits its turn as long as it takes.
    store.setBusyTimeout(HammerBusyTimeout);
    for (int i = 0; i < count; ++i) {
        if (!store.AppendScore(args.at(2), QString::number(i), static_cast<Integer>(i), 20, 10)) {
            QTextStream(stdout) << vorandel::AppTitle << '\n' << store.errorMessage() << '\n';
            return 2;
        }
    }
    return 0;
}
