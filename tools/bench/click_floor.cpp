// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the click figures: a bare window of the game window's size
// that repaints its whole area on each mouse release with one ready image
// (two images taken in turn, so that every release changes the pixels).
//   vorandel_bench_click_floor WIDTH HEIGHT
// It writes "window=ID size=WxH x=X y=Y" (the X window, its size, the point
// on the screen to click) once it has painted, then follows the commands of
// clickprobe.h.

#include "clickprobe.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Floor : public QWidget
{
public:
    explicit Floor(QSize size)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);  // the image covers everything
        resize(size);
        for (int i = 0; i < 2; ++i) {
            m_images[i] = QImage(size, QImage::Format_RGB32);
            m_images[i].fill(i ? QColor(192, 192, 192) : QColor(128, 128, 128));
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        m_shown = 1 - m_shown;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_images[m_shown]);
    }

private:
    QImage m_images[2];
    int m_shown = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    Floor floor(QSize(args.value(1).toInt(), args.value(2).toInt()));
    ClickProbe probe(&floor, [] { return false; });
    if (const QScreen *screen = floor.screen())
        floor.move(screen->availableGeometry().center() - floor.rect().center());
    floor.show();
    const QPoint global = floor.mapToGlobal(floor.rect().center());
    probe.announce(&floor, global);
    return app.exec();
}
