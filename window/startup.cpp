// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "board/tileart.h"
#include "platform/workingfolder.h"
#include "toolkittranslator.h"

#include <version.h>

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QPixmap>

namespace startup {

void setUpApplication()
{
    // The folder started in, by name, for messages once it is gone.
    workingfolder::remember();
    QApplication::setApplicationName(QString::fromUtf8(vorandel::AppTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(vorandel::VersionText));

    // Names the desktop entry, vorandel.desktop: on Wayland this is the
    // window's application id, by which the desktop finds its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("vorandel"));
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(tileart::icon(side)));
    QApplication::setWindowIcon(icon);

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QApplication::installTranslator(new ToolkitTranslator(qApp));

    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

} // namespace startup
