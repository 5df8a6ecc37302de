// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/startup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

// The program-wide set-up: the toolkit's own texts come out in French, read
// when first asked for.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, ahead of the other slots, so the translations are in place before a
    // test asks for a text.
    void initTestCase();
    void toolkitTextsInFrench_data();
    void toolkitTextsInFrench();
    void standardButtonsInFrench();
};

void tst_Startup::initTestCase()
{
    startup::setUpApplication();
}

void tst_Startup::toolkitTextsInFrench_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("french");
    // Context and source text together make the key of a lookup, so a row names both: "Cancel" is
    // looked up under QPlatformTheme and must give "Annuler".
    QTest::newRow("button") << QByteArray("QPlatformTheme") << QByteArray("Cancel") << QStringLiteral("Annuler");
    QTest::newRow("context menu") << QByteArray("QLineEdit") << QByteArray("Select All") << QStringLiteral("Tout sélectionner");
}

void tst_Startup::toolkitTextsInFrench()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, french);
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), french);
    // A text the file does not hold stays as it is.
    QCOMPARE(QCoreApplication::translate(context.constData(), "No such text"), QStringLiteral("No such text"));
}

void tst_Startup::standardButtonsInFrench()
{
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
    // A button's text may carry an ampersand that marks its shortcut letter. It is taken out
    // before the comparison, so "&Oui" and "Oui" both pass.
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Oui"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Non"));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
