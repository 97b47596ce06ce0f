// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/settingsdir.h"
#include "base/profile/settings.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;

// Checks which folder holds the settings and that it can be created. settingsDirectory() takes an
// absolute XDG_CONFIG_HOME, otherwise the home folder's .config, and the home folder comes from
// the user database when HOME is unset or empty. The tests steer this by changing the process
// environment, so they depend on running one after another in one thread.
class TestSettingsDir : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void directory_data();
    void directory();
    void createsMissingDirectory();
    void homeFromUserDatabase_data();
    void homeFromUserDatabase();
    void nonUtf8BaseNamesSameFolder();
};

void TestSettingsDir::directory_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    QTest::newRow("absolute") << QByteArray("/cfg") << u"/cfg/quorvell/"_qs;
    QTest::newRow("trailing-slash") << QByteArray("/cfg/") << u"/cfg/quorvell/"_qs;
    QTest::newRow("empty") << QByteArray("") << home + u"/.config/quorvell/"_qs;
    // A relative value is ignored, just like an empty or unset one, so the result does not depend
    // on the current directory.
    QTest::newRow("relative") << QByteArray("cfg") << home + u"/.config/quorvell/"_qs;
    // A null array, unlike the empty one above, makes directory() remove the variable.
    QTest::newRow("unset") << QByteArray() << home + u"/.config/quorvell/"_qs;
}

void TestSettingsDir::directory()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    if (xdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg);
    const QString dir = settingsDirectory();
    // Put back before the comparison, because a failing QCOMPARE returns at once.
    qputenv("XDG_CONFIG_HOME", old);
    QCOMPARE(dir, expected);
}

void TestSettingsDir::createsMissingDirectory()
{
    QTemporaryDir tmp;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // Neither a nor b exists, so three levels have to be made: a, b and the program's own folder.
    qputenv("XDG_CONFIG_HOME", (tmp.path() + u"/a/b"_qs).toUtf8());
    QVERIFY(ensureSettingsDirectory());
    QVERIFY(QDir(settingsDirectory()).exists());
    qputenv("XDG_CONFIG_HOME", old);
}

void TestSettingsDir::homeFromUserDatabase_data()
{
    QTest::addColumn<QString>("home"); // null: unset
    QTest::newRow("home-unset") << QString();
    QTest::newRow("home-empty") << u""_qs;
}

void TestSettingsDir::homeFromUserDatabase()
{
    QFETCH(QString, home);
    const passwd *user = ::getpwuid(::geteuid());
    QVERIFY(user && user->pw_dir);
    QString expected = QFile::decodeName(user->pw_dir);
    // A home folder of / already ends in a slash; adding another would give //.config, which the
    // last check rules out.
    if (!expected.endsWith(u'/'))
        expected += u'/';
    expected += u".config/quorvell/"_qs;
    // Without this, an absolute XDG_CONFIG_HOME from the caller's environment would win and HOME
    // would not be consulted.
    test::EnvOverride xdg("XDG_CONFIG_HOME", QString());
    test::EnvOverride homeVariable("HOME", home);
    const QString dir = settingsDirectory();
    QCOMPARE(dir, expected);
    QVERIFY(!dir.startsWith(u"//"));
}

// A base directory named in Latin-1: the settings file is written in it, not
// in a folder whose name has replacement characters.
void TestSettingsDir::nonUtf8BaseNamesSameFolder()
{
    QTemporaryDir tmp;
    // The byte 0xE9 alone is not valid UTF-8, so decoding and encoding it carelessly would change
    // the name.
    const QByteArray base = QFile::encodeName(tmp.path()) + "/caf\xe9";
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", base);
    QVERIFY(ensureSettingsDirectory());
    QVERIFY(SettingsFile(SettingsFile::defaultPath()).writeItemValue(0, u"a,,0,,,0"_qs).ok());
    const QString dir = settingsDirectory();
    // Asked while the variable is still set and the folder exists.
    const bool runLocal = isRunLocalPath(dir);
    const QString again = SettingsFile(SettingsFile::defaultPath()).readItemValue(0);
    qputenv("XDG_CONFIG_HOME", old);

    struct stat info
    {
    };
    // Looked up by its raw bytes, so that a decoding error in the program cannot hide behind the
    // same error here.
    const QByteArray file = base + "/quorvell/quorv.ini";
    QCOMPARE(::stat(file.constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(again, u"a,,0,,,0"_qs);
    QVERIFY(runLocal);
    // Nothing else was made beside it.
    QList<QByteArray> names;
    // Read with readdir for the raw names; a folder with a replacement character would show up as
    // a second entry.
    DIR *stream = ::opendir(QFile::encodeName(tmp.path()).constData());
    QVERIFY(stream);
    while (const dirent *entry = ::readdir(stream)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(stream);
    QCOMPARE(names, QList<QByteArray> { QByteArray("caf\xe9") });
}

QTEST_APPLESS_MAIN(TestSettingsDir)
#include "tst_settingsdir.moc"
