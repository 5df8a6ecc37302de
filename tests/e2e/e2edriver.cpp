#include "e2edriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QtTest>

namespace e2e {

QString xdotool(const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(15000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList visibleWindows(const QString &titleRegex)
{
    const QString out = xdotool({"search", "--onlyvisible", "--name", titleRegex});
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

QStringList waitForWindows(const QString &titleRegex, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QStringList ids = visibleWindows(titleRegex);
        if (ids.size() >= count) {
            // Give the window a moment to draw its first frame.
            QTest::qWait(150);
            return ids;
        }
        QTest::qWait(50);
    }
    return {};
}

bool waitForFewerWindows(const QString &titleRegex, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (visibleWindows(titleRegex).size() < count)
            return true;
        QTest::qWait(50);
    }
    return false;
}

QRect windowGeometry(const QString &id)
{
    const QString out = xdotool({"getwindowgeometry", "--shell", id});
    QMap<QString, int> v;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() == 2)
            v[kv[0]] = kv[1].toInt();
    }
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

QImage grabWindow(const QString &id)
{
    QTest::qWait(100);  // let the game finish drawing what it scheduled
    return QGuiApplication::primaryScreen()->grabWindow(WId(id.toULongLong())).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

void focus(const QString &id)
{
    xdotool({"windowfocus", "--sync", id});
}

void key(const QString &id, const QString &keys)
{
    focus(id);
    xdotool({"key", "--clearmodifiers", keys});
}

void type(const QString &id, const QString &text)
{
    focus(id);
    xdotool({"type", "--delay", "20", text});
}

void click(const QString &id, QPoint at, int button)
{
    xdotool({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y())});
    xdotool({"click", QString::number(button)});
}

Game::Game() = default;

Game::~Game()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool Game::start()
{
    const QDir source(qEnvironmentVariable("VORANDEL_SOURCE_DIR"));
    QDir work(m_dir.path());
    work.mkdir(QStringLiteral("Images"));
    const QDir images(source.filePath(QStringLiteral("Images")));
    for (const QString &name : images.entryList({"*.bmp"}, QDir::Files))
        QFile::copy(images.filePath(name), work.filePath(QStringLiteral("Images/") + name));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_dir.path());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(qEnvironmentVariable("VORANDEL_EXE"), {});
    if (!m_process.waitForStarted(10000))
        return false;
    const QStringList ids = waitForWindows(QStringLiteral("^Vorandel$"), 1, 20000);
    if (ids.isEmpty())
        return false;
    m_window = ids.first();
    return true;
}

int Game::boardTop(const QImage &shot) const
{
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (int y = 0; y + 20 < shot.height() && y < 80; ++y)
        if (shot.pixel(5, y) == white && shot.pixel(19, y + 5) == black && shot.pixel(5, y + 19) == black
            && shot.pixel(10, y + 10) != white)
            return y;
    return -1;
}

QList<QImage> referenceTiles()
{
    const QDir images(qEnvironmentVariable("VORANDEL_SOURCE_DIR") + QStringLiteral("/Images"));
    QList<QImage> tiles;
    for (const char *name : {"img_0", "img_1", "img_2", "img_3", "img_4", "img_5", "img_6", "img_7", "img_8", "img_bomb"})
        tiles << QImage(images.filePath(QString::fromLatin1(name) + QStringLiteral(".bmp"))).convertToFormat(QImage::Format_RGB32);
    return tiles;
}

} // namespace e2e
