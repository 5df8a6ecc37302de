// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/messagebox.h"
#include "window/startup.h"
#include "window/vorandelform.h"

#include <version.h>

#include <QApplication>
#include <QList>
#include <QPair>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The toolkit's messages while it starts: held back, and shown only when the
// start goes well. When it cannot start at all (no display to show the
// window on), it ends the program with an abort and a core dump: the player
// reads a French message instead, the toolkit's own words below it, and the
// program ends with status 1.
QtMessageHandler toolkitHandler = nullptr;
QList<QPair<QtMsgType, QString>> *heldMessages = nullptr;

void duringStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        heldMessages->append({type, message});
        return;
    }
    std::fprintf(stderr, "%s ne peut pas démarrer : aucun affichage n'est disponible pour sa fenêtre "
                         "(ni serveur X ni session Wayland). Lancez-le depuis le bureau.\n",
                 vorandel::AppTitle);
    std::fprintf(stderr, "Détails :\n");
    for (const auto &held : *heldMessages)
        std::fprintf(stderr, "  %s\n", held.second.toLocal8Bit().constData());
    std::fprintf(stderr, "  %s\n", message.toLocal8Bit().constData());
    (void)context;
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QList<QPair<QtMsgType, QString>> held;
    heldMessages = &held;
    toolkitHandler = qInstallMessageHandler(duringStart);
    QApplication app(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    for (const auto &[type, message] : held)
        toolkitHandler ? toolkitHandler(type, QMessageLogContext(), message)
                       : (void)std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    heldMessages = nullptr;

    startup::setUpApplication();

    // The launcher's way to tell the player what went wrong before the game
    // could start: the text in the game's own message box.
    if (argc == 3 && std::strcmp(argv[1], "--launcher-message") == 0) {
        platform::inform(nullptr, QString::fromLocal8Bit(argv[2]), QString::fromUtf8(vorandel::AppTitle));
        return 1;
    }

    VorandelForm form;
    form.show();
    return app.exec();
}
