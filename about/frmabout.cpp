// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"

#include "board/picturefile.h"
#include "board/tileart.h"
#include "board/tileset.h"
#include "platform/messagebox.h"
#include "platform/modaldialog.h"
#include "platform/placement.h"
#include "platform/programstart.h"
#include "platform/titlebar.h"
#include "platform/twips.h"

#include <version.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

// Where other programs record the system-information tool: first its full
// path, failing that the folder that holds it.
const QString ToolPathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString ToolPathValue = QStringLiteral("PATH");
const QString ToolFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString ToolFolderValue = QStringLiteral("MSINFO");
const QString ToolFileName = QStringLiteral("MSINFO32.EXE");

const QString IconFile = QStringLiteral("Images/icon.bmp");

// Client area and controls, in twips.
constexpr int ClientWidth = 5730;
constexpr int ClientHeight = 3555;

struct LineTwips
{
    int x1, y, x2;
};
// The etched separator: a grey line with a white one, two pixels high, under it.
constexpr LineTwips GreyLine{90, 2445, 5654};
constexpr LineTwips WhiteLine{105, 2460, 5654};

// The icon file goes through the checks of the tiles (an ordinary bitmap
// file of a sensible size, never a pipe or a device); when it is missing or
// unusable, the game's own icon takes its place at the size the file has
// (the tiles' side: the file is written from the same drawing).
QPixmap iconPicture()
{
    picturefile::Result read = picturefile::read(IconFile, TileSet::MaxSide);
    if (read.image.isNull())
        read.image = tileart::icon(tileart::TileSide);
    return QPixmap::fromImage(read.image.convertToFormat(QImage::Format_RGB888));
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QRect geometry, bool blackText)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (blackText) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(pal);
    }
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

// An existing, ordinary file that may be run.
bool isRunnableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden() && info.isExecutable();
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About MyApp"));
    setSizeGripEnabled(false);

    const double tpp = twips::perPixel(this);
    auto at = [tpp](int left, int top, int width, int height) {
        return twips::rect(left, top, width, height, tpp);
    };

    // The picture control takes the size of its picture.
    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    const QPixmap icon = iconPicture();
    picIcon->setPixmap(icon);
    picIcon->setGeometry(QRect(at(240, 240, 360, 360).topLeft(), icon.size()));

    lblTitle = makeLabel(this, "lblTitle", QStringLiteral("Application Title"), at(1050, 240, 3885, 480), true);
    lblVersion = makeLabel(this, "lblVersion", QStringLiteral("Version"), at(1050, 780, 3885, 225), false);
    lblDescription = makeLabel(this, "lblDescription", QStringLiteral("Un vorandel bien cool"),
                               at(1080, 1200, 3885, 1170), true);
    lblDisclaimer = makeLabel(this, "lblDisclaimer", QStringLiteral("Warning: Tube d'aspirine conseillé !!!"),
                              at(255, 2625, 3870, 825), true);

    cmdOK = makeButton(this, "cmdOK", QStringLiteral("OK"), at(4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = makeButton(this, "cmdSysInfo", QStringLiteral("&System Info..."), at(4260, 3075, 1245, 345));

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    setFixedSize(twips::size(ClientWidth, ClientHeight, tpp));
    platform::fitTitleBar(this);

    // Centred on the screen rather than on the owner, frame included.
    platform::centreOnScreen(this, parent);

    cmdOK->setFocus();
    Form_Load();
}

void frmAbout::showModal(QWidget *owner)
{
    platform::runModal(new frmAbout(owner));
}

void frmAbout::Form_Load()
{
    const QString title = QString::fromUtf8(vorandel::AppTitle);
    setWindowTitle(QStringLiteral("About ") + title);
    lblVersion->setText(QStringLiteral("Version ") + QString::fromUtf8(vorandel::VersionText));
    lblTitle->setText(title);
}

void frmAbout::cmdOK_Click()
{
    done(QDialog::Accepted);
}

void frmAbout::reject()
{
    cmdOK->click();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    const double tpp = twips::perPixel(this);
    auto px = [tpp](int t) { return twips::toPixels(t, tpp); };

    QPainter p(this);
    const int greyY = px(GreyLine.y);
    p.fillRect(QRect(QPoint(px(GreyLine.x1), greyY), QPoint(px(GreyLine.x2) - 1, greyY)), QColor(128, 128, 128));
    const int whiteY = px(WhiteLine.y);
    p.fillRect(QRect(QPoint(px(WhiteLine.x1), whiteY), QPoint(px(WhiteLine.x2) - 1, whiteY + 1)), Qt::white);
}

void frmAbout::StartSysInfo()
{
    bool started = false;
    try {
        QString path;
        if (GetKeyValue(SettingsStore::LocalMachine, ToolPathKey, ToolPathValue, path)) {
            // The recorded path is started as it is; a failed start is the only test.
            started = platform::programStarter().startDetached(path);
        } else if (GetKeyValue(SettingsStore::LocalMachine, ToolFolderKey, ToolFolderValue, path)) {
            const QString tool = path + QDir::separator() + ToolFileName;
            if (isRunnableFile(tool)) {
                path = tool;
                started = platform::programStarter().startDetached(path);
            }
        }
    } catch (const std::exception &) {
        started = false;
    }
    if (!started)
        platform::inform(this, QStringLiteral("System Information Is Unavailable At This Time"),
                         QString::fromUtf8(vorandel::AppTitle));
}

bool frmAbout::GetKeyValue(SettingsStore::KeyHandle KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                           QString &KeyVal)
{
    // Read only: the machine-wide keys are not ours to change.
    const SettingsStore &store = platform::settingsStore();
    if (!store.hasKey(KeyRoot, KeyName)) {
        KeyVal.clear();
        return false;
    }
    const std::optional<SettingsStore::Value> value = store.value(KeyRoot, KeyName, SubKeyRef);
    if (!value || value->data.size() > MaxValueBytes) {
        KeyVal.clear();
        return false;
    }
    const QByteArray &data = value->data;
    if (data.isEmpty())
        throw KeyValueError("the value holds no data");
    // A string's terminating NUL is not part of its text.
    const QByteArray text = data.endsWith('\0') ? data.chopped(1) : data;
    switch (value->type) {
    case SettingsStore::ValueType::String:
        KeyVal = QString::fromLocal8Bit(text);
        break;
    case SettingsStore::ValueType::Number:
        KeyVal = QString::number(value->number);
        break;
    case SettingsStore::ValueType::Other:
        break;
    }
    return true;
}
