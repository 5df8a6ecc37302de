// SPDX-License-Identifier: GPL-3.0-or-later
// Reading values from the machine settings store through frmAbout::GetKeyValue.

#include "about/frmabout.h"
#include "inifixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Exercises frmAbout::GetKeyValue against small INI files and checks both its result and what it
// leaves in the caller's text. The data functions build file contents with section(), and each
// test function writes them to a temporary store before asking the form for a value. Three
// outcomes are told apart: true with the text set or left alone, false with the text emptied, and
// a KeyValueError for data of no length. The last case drops the fixture and reads a real file in
// the system configuration folder, which is why initTestCase must set the environment first.
const QString Key = QStringLiteral("SOFTWARE\\Tools");

// Wraps the lines in the group that matches Key under the machine root, so a row only has to spell
// out its values.
QByteArray section(const QByteArray &lines)
{
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tools]\n" + lines + "\n";
}
} // namespace

class TestKeyValue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsValue_data();
    void readsValue();
    void emptyDataRaises_data();
    void emptyDataRaises();
    void unknownRootOrNoFile();
    void machineStoreIsReadOnly();

private:
    // Held by the test object so that the folder named in the environment exists until the last
    // case has run.
    QTemporaryDir m_systemDirs;
};

void TestKeyValue::initTestCase()
{
    // The machine store is looked for in the system configuration folders;
    // they are fixed the first time the settings are used.
    QVERIFY(m_systemDirs.isValid());
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_systemDirs.path()));
}

void TestKeyValue::readsValue_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("value");

    // Built from a QChar because a zero inside a plain literal would end the text there.
    const QString nul(QChar(0));
    const QByteArray a1023(1023, 'a'), a1024(1024, 'a'), a1025(1025, 'a');

    QTest::newRow("string") << section("PATH=/opt/tools/info") << Key << "PATH" << true << "/opt/tools/info";
    // The doubled backslash puts a backslash and a 0 into the file, which the INI syntax reads as
    // one NUL character. A single NUL at the end is expected to be dropped.
    QTest::newRow("string with its NUL") << section("PATH=/opt/tools/info\\0") << Key << "PATH" << true
                                         << "/opt/tools/info";
    QTest::newRow("typed string with its NUL") << section("PATH=@String(/opt/tools/info\\0)") << Key << "PATH"
                                               << true << "/opt/tools/info";
    QTest::newRow("only one NUL dropped") << section("PATH=abc\\0\\0") << Key << "PATH" << true
                                          << QString("abc" + nul);
    QTest::newRow("just a NUL") << section("PATH=\\0") << Key << "PATH" << true << "";
    QTest::newRow("text with blanks") << section("PATH=/opt/a b/c") << Key << "PATH" << true << "/opt/a b/c";
    // Without the quotes the comma would split the value into a list, as in the "list keeps the
    // old text" row.
    QTest::newRow("quoted text with a comma") << section("PATH=\"/opt/a, b\"") << Key << "PATH" << true
                                              << "/opt/a, b";
    QTest::newRow("non-ASCII text") << section("PATH=/opt/caf\xc3\xa9") << Key << "PATH" << true
                                    << QString::fromUtf8("/opt/caf\xc3\xa9");
    QTest::newRow("unsigned number") << section("N=@Variant(\\0\\0\\0\\x3\\0\\0\\0\\x5)") << Key << "N" << true
                                     << "5";
    // The first four bytes give the type and the last four the value. -2 in 32 bits is 0xfffffffe,
    // expected back as the unsigned 4294967294.
    QTest::newRow("signed number as 32 bits") << section("N=@Variant(\\0\\0\\0\\x2\\xff\\xff\\xff\\xfe)") << Key
                                              << "N" << true << "4294967294";
    // Lists and byte arrays count as found, yet the caller's text is not written: "before" is the
    // value readsValue puts there. Callers therefore can't take true to mean that the text was
    // set.
    QTest::newRow("list keeps the old text") << section("L=a, b") << Key << "L" << true << "before";
    QTest::newRow("bytes keep the old text") << section("B=@ByteArray(xy)") << Key << "B" << true << "before";
    QTest::newRow("missing value") << section("OTHER=x") << Key << "PATH" << false << "";
    QTest::newRow("missing key") << section("PATH=x") << "SOFTWARE\\Elsewhere" << "PATH" << false << "";
    QTest::newRow("parent key only") << section("PATH=x") << "SOFTWARE" << "PATH" << false << "";
    QTest::newRow("names ignore case") << QByteArray("[hkey_local_machine\\software\\TOOLS]\npath=/x\n") << Key
                                       << "PATH" << true << "/x";
    // The same value may be spelled with the key path in the entry name instead of in the group
    // name; both forms must be found.
    QTest::newRow("key path within the root group")
        << QByteArray("[HKEY_LOCAL_MACHINE]\nSOFTWARE\\Tools\\PATH=/y\n") << Key << "PATH" << true << "/y";
    QTest::newRow("key with blanks") << QByteArray("[HKEY_LOCAL_MACHINE]\nSOFTWARE\\Shared%20Tools\\PATH=/z\n")
                                     << "SOFTWARE\\Shared Tools" << "PATH" << true << "/z";
    // The limit is 1024 bytes with the closing NUL counted: 1023 letters and a NUL make 1024 and
    // pass, 1024 letters and a NUL make 1025 and fail.
    QTest::newRow("1024 bytes") << section("PATH=" + a1024) << Key << "PATH" << true << QString(a1024);
    QTest::newRow("1025 bytes") << section("PATH=" + a1025) << Key << "PATH" << false << "";
    QTest::newRow("1023 bytes and NUL") << section("PATH=" + a1023 + "\\0") << Key << "PATH" << true
                                        << QString(a1023);
    QTest::newRow("1024 bytes and NUL") << section("PATH=" + a1024 + "\\0") << Key << "PATH" << false << "";
    // Size is counted in UTF-8 bytes, not characters: 512 times two bytes is 1024 and fits, 513
    // times two is 1026 and does not.
    QTest::newRow("512 two-byte characters") << section("PATH=" + QByteArray("\xc3\xa9").repeated(512)) << Key
                                             << "PATH" << true << QString(512, QChar(0xe9));
    QTest::newRow("513 two-byte characters") << section("PATH=" + QByteArray("\xc3\xa9").repeated(513)) << Key
                                             << "PATH" << false << "";
    // 301 items of four letters are 1204 characters even without separators, so the size limit
    // decides: false and an emptied text, where a short list gives true and leaves the text alone.
    QTest::newRow("long list") << section("L=" + QByteArray("abcd, ").repeated(300) + "abcd") << Key << "L"
                               << false << "";
}

void TestKeyValue::readsValue()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, keyName);
    QFETCH(QString, valueName);
    QFETCH(bool, result);
    QFETCH(QString, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The form is never handed the store, so this object has to stay in scope until the reading is
    // done.
    IniFixture store(dir.filePath("store.ini"), ini);
    QVERIFY(store.written());

    frmAbout about;
    // A marker that no row stores, so that a text left alone can be told from one that was
    // emptied.
    QString keyVal = QStringLiteral("before");
    QCOMPARE(about.GetKeyValue(SettingsStore::LocalMachine, keyName, valueName, keyVal), result);
    QCOMPARE(keyVal, value);
}

// Entries that exist but hold no bytes. They differ from the "just a NUL" row, whose single byte
// is data and reads as an empty text with true.
void TestKeyValue::emptyDataRaises_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("empty string") << section("PATH=");
    QTest::newRow("empty bytes") << section("PATH=@ByteArray()");
}

void TestKeyValue::emptyDataRaises()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFixture store(dir.filePath("store.ini"), ini);
    QVERIFY(store.written());

    frmAbout about;
    QString keyVal;
    QVERIFY_THROWS_EXCEPTION(KeyValueError, about.GetKeyValue(SettingsStore::LocalMachine, Key, "PATH", keyVal));
}

// A root or file that yields nothing is an ordinary miss: false and an emptied text, with no
// exception. The inner blocks end the first store before the second one takes over.
void TestKeyValue::unknownRootOrNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    frmAbout about;
    QString keyVal = QStringLiteral("before");
    {
        IniFixture store(dir.filePath("store.ini"), section("PATH=/x"));
        QVERIFY(store.written());
        // HKEY_CURRENT_USER: a root this store does not hold.
        QVERIFY(!about.GetKeyValue(0x80000001u, Key, "PATH", keyVal));
        QCOMPARE(keyVal, QString());
    }
    {
        IniSettings absent(dir.filePath("absent.ini"));
        keyVal = QStringLiteral("before");
        QVERIFY(!about.GetKeyValue(SettingsStore::LocalMachine, Key, "PATH", keyVal));
        QCOMPARE(keyVal, QString());
    }
    // Checked once the settings object is gone, so that a file written during its destruction
    // would be noticed too.
    QVERIFY(!QFile::exists(dir.filePath("absent.ini")));
}

void TestKeyValue::machineStoreIsReadOnly()
{
    // With nothing installed in its place the store is the system-scope file; a file the user
    // may not write is read all the same and left as it was.
    QVERIFY(QDir(m_systemDirs.path()).mkpath("Vorandel"));
    const QString path = m_systemDirs.filePath("Vorandel/registry.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray text = section("PATH=/usr/lib/tools/info");
    QCOMPARE(f.write(text), text.size());
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // Guards the premise of this case: a store still in place from elsewhere would be read instead
    // of the file just written.
    QVERIFY(platform::SettingsService::isInstalled(nullptr));
    {
        frmAbout about;
        QString keyVal;
        QVERIFY(about.GetKeyValue(SettingsStore::LocalMachine, Key, "PATH", keyVal));
        QCOMPARE(keyVal, QStringLiteral("/usr/lib/tools/info"));
        // A miss is tried as well, since looking up an absent value must not add anything to the
        // file.
        QVERIFY(!about.GetKeyValue(SettingsStore::LocalMachine, Key, "MISSING", keyVal));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), text);
    // The folder must list just the one file, so a lock or temporary file left beside it under a
    // visible name fails the case.
    QCOMPARE(QDir(m_systemDirs.filePath("Vorandel")).entryList(QDir::Files), QStringList{"registry.ini"});
}

QTEST_MAIN(TestKeyValue)
#include "tst_about_keyvalue.moc"
