// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "board/tileart.h"
#include "platform/workingfolder.h"
#include "toolkittranslator.h"

#include <version.h>

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPixmap>

#include <iterator>

namespace startup {

namespace {

// The program's icon at the sizes the desktop asks for, each drawn when it is
// first asked for: a window system that shows no icon of ours (offscreen,
// Wayland, which takes it from the desktop entry) never pays for the drawing.
class DrawnIcon : public QIconEngine
{
public:
    QIconEngine *clone() const override { return new DrawnIcon(*this); }
    QString key() const override { return QStringLiteral("vorandel-drawn-icon"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : Sides)
            sizes << QSize(side, side);
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = sideFor(size);
        return QSize(side, side).scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = sideFor(size);
        auto drawn = m_drawn.find(side);
        if (drawn == m_drawn.end())
            drawn = m_drawn.insert(side, QPixmap::fromImage(tileart::icon(side)));
        if (QSize(side, side) == size || (size.width() >= side && size.height() >= side))
            return *drawn;
        return drawn->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    static constexpr int Sides[] = {16, 24, 32, 48, 64, 128};

    // The smallest side drawn that covers the size asked for, else the largest.
    static int sideFor(const QSize &size)
    {
        for (const int side : Sides)
            if (side >= size.width() && side >= size.height())
                return side;
        return Sides[std::size(Sides) - 1];
    }

    QMap<int, QPixmap> m_drawn;
};

} // namespace

void setUpApplication()
{
    // The folder started in, by name, for messages once it is gone.
    workingfolder::remember();
    QApplication::setApplicationName(QString::fromUtf8(vorandel::AppTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(vorandel::VersionText));

    // Names the desktop entry, vorandel.desktop: on Wayland this is the
    // window's application id, by which the desktop finds its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("vorandel"));
    QApplication::setWindowIcon(QIcon(new DrawnIcon));

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QApplication::installTranslator(new ToolkitTranslator(qApp));

    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

} // namespace startup
