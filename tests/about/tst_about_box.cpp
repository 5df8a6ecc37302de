// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its texts, layout, separator, icon, keys and life cycle.

#include "about/frmabout.h"
#include "board/tileart.h"
#include "platform/programstart.h"
#include "support/scripted.h"
#include "support/workdir.h"
#include "platform/twips.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

// The visible texts of one box, copied out so that they can still be compared once the box is
// destroyed.
struct Texts
{
    // textsOf and texts() fill these by position. All are of one type, so a change of order here
    // has to be made there too, or texts would be compared with the wrong ones without a compile
    // error.
    QString caption, title, version, description, disclaimer, ok, sysInfo;
    bool operator==(const Texts &) const = default;
};

Texts textsOf(const frmAbout &box)
{
    return {box.windowTitle(),        box.lblTitle->text(),      box.lblVersion->text(),
            box.lblDescription->text(), box.lblDisclaimer->text(), box.cmdOK->text(),
            box.cmdSysInfo->text()};
}

// Shows the About box the way the main window does and runs action on it
// while it is open. Returns whether the box was destroyed when showModal
// returned; a box still open after a few seconds is closed by force.
bool runModal(const std::function<void(frmAbout *)> &action, QWidget *owner = nullptr)
{
    // Becomes null by itself when the box is destroyed, which is how the last line tells a
    // destroyed box from one that is merely hidden.
    QPointer<frmAbout> seen;
    bool acted = false;
    // Queued before showModal and run by the event loop while the box is open, as showModal
    // returns only after the box has closed. If no About box is the active modal window, acted
    // stays false and the run counts as failed.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        acted = true;
        action(seen);
    });
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    rescue.start(5000);
    frmAbout::showModal(owner);
    // A single-shot timer is inactive once it has fired, so an inactive one means that the box had
    // to be closed by force. Such a run fails even if the box was destroyed afterwards.
    const bool rescued = !rescue.isActive();
    return acted && !rescued && seen.isNull();
}

// A program start that must not happen here.
class RefusingStarter : public StandIn<platform::ProgramStartService>
{
public:
    // Answers false to every request and counts it, so that a test can check that none was made.
    bool startDetached(const QString &) override
    {
        ++calls;
        return false;
    }
    int calls = 0;
};

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void texts();
    void layout_data();
    void layout();
    void frame();
    void separator();
    void icon_data();
    void icon();
    void closes_data();
    void closes();
    void enterOnSysInfoKeepsOpen();
    void reopenShowsSameTexts();

private:
    std::unique_ptr<WorkDir> m_work;
    // Declared after m_work, since its file lies in that directory: members are destroyed in
    // reverse order, which keeps the directory for as long as the settings need it.
    std::unique_ptr<IniSettings> m_noStore;
};

void TestAboutBox::init()
{
    // The icon is read from the working directory; each test starts in an
    // empty one of its own.
    m_work = std::make_unique<WorkDir>();
    m_noStore = std::make_unique<IniSettings>(m_work->file(QStringLiteral("no-store.ini")));
}

void TestAboutBox::cleanup()
{
    // The settings go before the directory that holds their file.
    m_noStore.reset();
    m_work.reset();
}

void TestAboutBox::texts()
{
    frmAbout box;
    // The ampersand is part of the button's text: Qt shows it as the underline of the shortcut
    // letter, and text() returns it.
    const Texts expected{"About Vorandel", "Vorandel", "Version 1.0.0", "Un vorandel bien cool",
                         QString::fromUtf8("Warning: Tube d'aspirine conseill\xc3\xa9 !!!"), "OK",
                         "&System Info..."};
    QVERIFY(textsOf(box) == expected);
}

void TestAboutBox::layout_data()
{
    QTest::addColumn<QString>("name");
    // Left, top, width and height in twips, 1440 to the inch. At 15 twips per pixel cmdOK stands
    // at (283, 175) and measures 84 by 23 pixels.
    QTest::addColumn<QRect>("twipsRect");

    QTest::newRow("lblTitle") << "lblTitle" << QRect(1050, 240, 3885, 480);
    QTest::newRow("lblVersion") << "lblVersion" << QRect(1050, 780, 3885, 225);
    QTest::newRow("lblDescription") << "lblDescription" << QRect(1080, 1200, 3885, 1170);
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(255, 2625, 3870, 825);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(4245, 2625, 1260, 345);
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRect(4260, 3075, 1245, 345);
}

void TestAboutBox::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);

    frmAbout box;
    const double tpp = twips::perPixel(&box);
    QWidget *control = box.findChild<QWidget *>(name);
    // Ends the test when no child has this object name, before the pointer is used.
    QVERIFY(control);
    QCOMPARE(control->geometry(),
             twips::rect(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height(), tpp));
    QVERIFY(box.rect().contains(control->geometry()));
}

void TestAboutBox::frame()
{
    frmAbout box;
    const double tpp = twips::perPixel(&box);
    // Equal minimum and maximum sizes are what keeps the window from being resized. At 15 twips
    // per pixel it measures 382 by 237.
    const QSize client = twips::size(5730, 3555, tpp);
    QCOMPARE(box.size(), client);
    QCOMPARE(box.minimumSize(), client);
    QCOMPARE(box.maximumSize(), client);

    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));

    QVERIFY(box.cmdOK->isDefault());
    QVERIFY(!box.cmdSysInfo->isDefault());
    // focusWidget() gives the child that is to have the focus even when the window is not shown,
    // so no active window is needed here.
    QCOMPARE(box.focusWidget(), box.cmdOK);
    for (QLabel *label : {box.lblTitle, box.lblDescription, box.lblDisclaimer})
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
}

void TestAboutBox::separator()
{
    frmAbout box;
    const double tpp = twips::perPixel(&box);
    auto px = [tpp](int t) { return twips::toPixels(t, tpp); };
    const QImage image = box.grab().toImage();
    const QColor grey(128, 128, 128), white(Qt::white);
    const QColor background = image.pixelColor(px(3000), px(2200));
    // The checks at the ends and edges below would prove nothing if the background had one of the
    // line's own colours.
    QVERIFY(background != grey && background != white);

    // At 15 twips per pixel the grey row is 163 and the white ones are 164 and 165, with
    // background at 162 and 166. The grey starts at column 6, the white at 7. The right end, 5654
    // twips, falls between two pixels (376.9), so column px(5654) itself is left unchecked.
    const int greyY = px(2445), whiteY = px(2460);
    for (int x : {px(90), px(3000), px(5654) - 1})
        QCOMPARE(image.pixelColor(x, greyY), grey);
    for (int x : {px(105), px(3000), px(5654) - 1}) {
        QCOMPARE(image.pixelColor(x, whiteY), white);
        QCOMPARE(image.pixelColor(x, whiteY + 1), white);
    }
    // Nothing beyond the ends, and background above and below.
    QCOMPARE(image.pixelColor(px(90) - 1, greyY), background);
    QCOMPARE(image.pixelColor(px(105) - 1, whiteY), background);
    QCOMPARE(image.pixelColor(px(5654) + 1, greyY), background);
    QCOMPARE(image.pixelColor(px(3000), greyY - 1), background);
    QCOMPARE(image.pixelColor(px(3000), whiteY + 2), background);
}

void TestAboutBox::icon_data()
{
    QTest::addColumn<QString>("file");  // what Images/icon.bmp holds
    QTest::newRow("icon file") << "bitmap";
    QTest::newRow("no icon file") << "";
    QTest::newRow("unreadable icon file") << "garbage";
    QTest::newRow("a named pipe under the icon's name") << "pipe";
    QTest::newRow("a folder under the icon's name") << "folder";
    QTest::newRow("a picture far too large") << "huge";
}

void TestAboutBox::icon()
{
    QFETCH(QString, file);

    QImage bitmap(20, 20, QImage::Format_RGB888);
    bitmap.fill(QColor(10, 120, 200));
    // One odd pixel away from the centre shows up a picture that is flipped or mirrored, which a
    // plain colour would hide.
    bitmap.setPixelColor(3, 17, QColor(250, 40, 0));
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath("Images"));
        if (file == "bitmap") {
            QVERIFY(bitmap.save("Images/icon.bmp", "BMP"));
        } else if (file == "pipe") {
            // Opened as a file, it would wait for a writer for ever.
            QVERIFY(::mkfifo("Images/icon.bmp", 0644) == 0);
        } else if (file == "folder") {
            QVERIFY(QDir().mkpath("Images/icon.bmp"));
        } else if (file == "huge") {
            // A valid bitmap, so its size is the one reason not to show it.
            QVERIFY(QImage(4000, 20, QImage::Format_RGB888).save("Images/icon.bmp", "BMP"));
        } else {
            QFile f("Images/icon.bmp");
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Begins with the two letters of a BMP file, so a look at the signature alone would
            // take it for a picture.
            QVERIFY(f.write("BM not really a bitmap") > 0);
        }
    }

    frmAbout box;
    const double tpp = twips::perPixel(&box);
    const QPixmap shown = box.picIcon->pixmap();
    QCOMPARE(shown.size(), QSize(20, 20));
    // The position scales with the twips, but the size is that of the picture: 360 twips would be
    // 24 pixels at 15 twips per pixel, and the label has 20.
    QCOMPARE(box.picIcon->geometry(), QRect(twips::rect(240, 240, 360, 360, tpp).topLeft(), QSize(20, 20)));
    // Both sides are brought to one format, so that the comparison is about the pixels.
    const QImage image = shown.toImage().convertToFormat(QImage::Format_RGB888);
    if (file == "bitmap") {
        QCOMPARE(image, bitmap);
    } else {
        // The game's own icon, as the tile art draws it.
        QCOMPARE(image, tileart::icon(20).convertToFormat(QImage::Format_RGB888));
    }
}

void TestAboutBox::closes_data()
{
    // Each way out presses OK, which closes and destroys the box.
    QTest::addColumn<int>("how");
    QTest::newRow("Escape") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Return") << 2;
    QTest::newRow("OK button") << 3;
    QTest::newRow("close box") << 4;
}

void TestAboutBox::closes()
{
    QFETCH(int, how);

    RefusingStarter starter;
    ScriptedMessageBoxes boxes;
    QWidget owner;
    owner.show();
    int okPresses = 0;
    bool wasModal = false;
    const bool destroyed = runModal(
        [&](frmAbout *box) {
            // Noted here and checked after the run: a QVERIFY that failed inside the lambda would
            // leave the lambda only, with the box still open until the rescue timer fires.
            wasModal = box->isModal() && QApplication::activeModalWidget() == box;
            QObject::connect(box->cmdOK, &QPushButton::clicked, [&] { ++okPresses; });
            QWidget *focus = box->focusWidget();
            switch (how) {
            case 0: QTest::keyClick(focus, Qt::Key_Escape); break;
            case 1: QTest::keyClick(focus, Qt::Key_Enter); break;
            case 2: QTest::keyClick(focus, Qt::Key_Return); break;
            case 3: QTest::mouseClick(box->cmdOK, Qt::LeftButton); break;
            case 4: box->close(); break;
            }
        },
        &owner);
    QVERIFY(wasModal);
    QVERIFY(destroyed);
    // Exactly one press, also for close(): a way out that bypasses the button gives 0, one that
    // presses it again gives 2.
    QCOMPARE(okPresses, 1);
    QCOMPARE(starter.calls, 0);
    QCOMPARE(boxes.texts(), QStringList{});
}

void TestAboutBox::enterOnSysInfoKeepsOpen()
{
    // With the focus on the other button, Enter presses that one.
    RefusingStarter starter;
    ScriptedMessageBoxes boxes;
    bool openAfter = false;
    const bool destroyed = runModal([&](frmAbout *box) {
        box->cmdSysInfo->setFocus();
        QTest::keyClick(box->cmdSysInfo, Qt::Key_Return);
        // Read before Escape is sent. Escape then closes the box, so that runModal returns without
        // the rescue timer.
        openAfter = box->isVisible();
        QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    });
    QVERIFY(openAfter);
    QVERIFY(destroyed);
    QCOMPARE(boxes.texts(), QStringList{"System Information Is Unavailable At This Time"});
}

void TestAboutBox::reopenShowsSameTexts()
{
    QList<Texts> seen;
    QList<const void *> boxes;
    for (int display = 0; display < 2; ++display) {
        const bool destroyed = runModal([&](frmAbout *box) {
            seen << textsOf(*box);
            boxes << box;
            QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
        });
        // The first box is gone before the second display, so the second one shows texts set anew.
        QVERIFY(destroyed);
    }
    // Guards the two indexes below. The fixed texts after them are needed because two boxes could
    // be equal and both wrong.
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen[0] == seen[1]);
    QCOMPARE(seen[0].caption, QStringLiteral("About Vorandel"));
    QCOMPARE(seen[0].version, QStringLiteral("Version 1.0.0"));
}

QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
