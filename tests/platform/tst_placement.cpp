// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/placement.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>
#include <memory>

// Windows on the test platform's screen, whose frame is two pixels wide all
// round once a window is shown.
class tst_Placement : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void centredWindowCountsItsFrame();
    void firstWindowIsCentredAgainOnceFramed();
    void dialogCentredOnItsOwner();
    void keepInside_data();
    void keepInside();

private:
    QWidget *window(QSize size)
    {
        m_windows.push_back(std::make_unique<QWidget>());
        QWidget *w = m_windows.back().get();
        w->setFixedSize(size);
        return w;
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    std::vector<std::unique_ptr<QWidget>> m_windows;
};

void tst_Placement::cleanup()
{
    m_windows.clear();
}

void tst_Placement::centredWindowCountsItsFrame()
{
    QWidget *w = window(QSize(301, 200));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->frameGeometry() != w->geometry());  // the platform frames it
    platform::centreOnScreen(w);
    QTRY_COMPARE(w->frameGeometry().center(), available().center());
    QCOMPARE(platform::outerGeometry(w), w->frameGeometry());
}

// Centred before it is shown, with no framed window to learn the frame
// from: the frame is known only once shown, and the window moves to the
// centre then.
void tst_Placement::firstWindowIsCentredAgainOnceFramed()
{
    QWidget *w = window(QSize(300, 200));
    QCOMPARE(platform::frameMargins(w), QMargins());
    platform::centreOnScreen(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(!platform::frameMargins(w).isNull());
    QTRY_COMPARE(w->frameGeometry().center(), available().center());

    // Once placed it stays where it is put.
    w->move(available().topLeft() + QPoint(10, 10));
    QTRY_COMPARE(w->frameGeometry().topLeft(), available().topLeft() + QPoint(10, 10));
    QCoreApplication::processEvents();  // what the move brings, delivered
    QCOMPARE(w->frameGeometry().topLeft(), available().topLeft() + QPoint(10, 10));
}

// A dialog not yet shown takes the frame of the framed window beside it, and
// stands in the centre of its owner's whole window at once.
void tst_Placement::dialogCentredOnItsOwner()
{
    QWidget *owner = window(QSize(640, 480));
    owner->move(available().topLeft() + QPoint(37, 51));
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    QTRY_COMPARE(owner->frameGeometry().topLeft(), available().topLeft() + QPoint(37, 51));
    QWidget *dialog = window(QSize(203, 99));
    QCOMPARE(platform::frameMargins(dialog), platform::frameMargins(owner));
    platform::centreOnOwner(dialog, owner);
    QCOMPARE(platform::outerGeometry(dialog).center(), owner->frameGeometry().center());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->frameGeometry().center(), owner->frameGeometry().center());
}

void tst_Placement::keepInside_data()
{
    QTest::addColumn<QRect>("window");  // the whole window, frame included, from the area's top-left
    QTest::addColumn<QPoint>("after");  // its top-left corner afterwards

    const QRect area(0, 0, 1000, 700);
    QTest::newRow("a window inside stays") << QRect(100, 100, 300, 200) << QPoint(100, 100);
    QTest::newRow("past the right edge: moved left") << QRect(800, 100, 300, 200) << QPoint(700, 100);
    QTest::newRow("past the bottom: moved up") << QRect(100, 600, 300, 200) << QPoint(100, 500);
    QTest::newRow("past the bottom-right corner: both") << QRect(900, 650, 300, 200) << QPoint(700, 500);
    QTest::newRow("above and left of the area: moved in") << QRect(-50, -20, 300, 200) << QPoint(0, 0);
    QTest::newRow("wider than the area: its left edge on the area's")
        << QRect(300, 100, 1200, 200) << QPoint(0, 100);
}

void tst_Placement::keepInside()
{
    QFETCH(QRect, window);
    QFETCH(QPoint, after);
    QWidget *owner = this->window(QSize(100, 100));  // a framed window, for the frame
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    const QMargins frame = platform::frameMargins(owner);
    QWidget *w = this->window(window.size().shrunkBy(frame));
    const QPoint origin = available().topLeft();
    w->move(origin + window.topLeft());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_COMPARE(w->frameGeometry().topLeft(), origin + window.topLeft());
    platform::keepInside(w, QRect(origin, QSize(1000, 700)));
    QTRY_COMPARE(w->frameGeometry().topLeft(), origin + after);
}

QTEST_MAIN(tst_Placement)
#include "tst_placement.moc"
