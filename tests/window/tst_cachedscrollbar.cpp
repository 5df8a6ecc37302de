// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/cachedscrollbar.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <algorithm>
#include <memory>

// The scroll bar that paints from kept pictures shows what the style draws
// for an ordinary scroll bar, wherever its slider stands and in whatever
// state, also when its pictures were kept from another position.
class tst_CachedScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeTheStyles_data();
    void looksLikeTheStyles();
    void pointerOverTheBarShowsItsPart();
};

namespace {

void setUp(QScrollBar &bar, QSize size, int value, bool enabled)
{
    bar.resize(size);
    bar.setRange(0, 1030);
    bar.setPageStep(973);
    bar.setSingleStep(20);
    bar.setValue(value);
    bar.setEnabled(enabled);
}

// The largest difference of one colour channel between two pictures.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

void tst_CachedScrollBar::looksLikeTheStyles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");

    for (const char *style : {"Fusion", "Windows"}) {
        for (const auto &[name, orientation] : {std::pair{"down", Qt::Vertical}, std::pair{"across", Qt::Horizontal}}) {
            const QString s = QString::fromLatin1(style);
            QTest::addRow("%s, %s, at the start", style, name) << s << int(orientation) << 0 << true;
            QTest::addRow("%s, %s, in the middle", style, name) << s << int(orientation) << 515 << true;
            QTest::addRow("%s, %s, at the end", style, name) << s << int(orientation) << 1030 << true;
            QTest::addRow("%s, %s, disabled", style, name) << s << int(orientation) << 300 << false;
        }
    }
}

void tst_CachedScrollBar::looksLikeTheStyles()
{
    QFETCH(QString, style);
    QFETCH(int, orientation);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    const Qt::Orientation o = Qt::Orientation(orientation);
    const QSize size = o == Qt::Vertical ? QSize(14, 973) : QSize(1266, 14);

    const std::unique_ptr<QStyle> looks(QStyleFactory::create(style));
    QVERIFY(looks);
    QScrollBar plain(o);
    CachedScrollBar cached(o);
    plain.setStyle(looks.get());
    cached.setStyle(looks.get());
    // The cached bar's pictures are first drawn at another position.
    setUp(cached, size, value == 0 ? 700 : 0, enabled);
    cached.grab();
    setUp(plain, size, value, enabled);
    setUp(cached, size, value, enabled);

    const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = cached.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(largestDifference(shown, expected), 0);
}

// With the pointer over its slider, the bar lights it as the style does.
void tst_CachedScrollBar::pointerOverTheBarShowsItsPart()
{
    for (QScrollBar *bar : {static_cast<QScrollBar *>(new CachedScrollBar(Qt::Vertical)), new QScrollBar(Qt::Vertical)}) {
        std::unique_ptr<QScrollBar> owned(bar);
        setUp(*bar, QSize(14, 400), 200, true);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        const QImage before = bar->grab().toImage();
        QTest::mouseMove(bar, QPoint(7, 200));
        QTRY_VERIFY(bar->underMouse());
        bar->update();
        QImage lit;
        QTRY_VERIFY((lit = bar->grab().toImage()) != before);
        static QImage cachedLit;  // the cached bar comes first
        if (qobject_cast<CachedScrollBar *>(bar))
            cachedLit = lit;
        else
            QCOMPARE(lit, cachedLit);
        QTest::mouseMove(bar, QPoint(100, 100));
    }
}

QTEST_MAIN(tst_CachedScrollBar)
#include "tst_cachedscrollbar.moc"
