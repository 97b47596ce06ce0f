/*
 * Checks which directory is used for the settings under different values of XDG_CONFIG_HOME, and
 * that a missing one is created. Both tests change the variable for the whole process, so each
 * reads the old value first and puts it back after its calls.
 */
#include "base/core/settingsdir.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;

class TestSettingsDir : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void directory_data();
    void directory();
    void createsMissingDirectory();
};

// Only an absolute path is taken; the other values lead to .config in the home directory. The
// result ends in one slash whether or not the variable did.
void TestSettingsDir::directory_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    QTest::newRow("absolute") << QByteArray("/cfg") << u"/cfg/quorvell/"_qs;
    QTest::newRow("trailing-slash") << QByteArray("/cfg/") << u"/cfg/quorvell/"_qs;
    QTest::newRow("empty") << QByteArray("") << home + u"/.config/quorvell/"_qs;
    QTest::newRow("relative") << QByteArray("cfg") << home + u"/.config/quorvell/"_qs;
    QTest::newRow("unset") << QByteArray() << home + u"/.config/quorvell/"_qs;
}

void TestSettingsDir::directory()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // A null array stands for an unset variable and an empty one for an empty value, which
    // isEmpty() could not tell apart.
    if (xdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg);
    const QString dir = settingsDirectory();
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once.
    qputenv("XDG_CONFIG_HOME", old);
    QCOMPARE(dir, expected);
}

void TestSettingsDir::createsMissingDirectory()
{
    QTemporaryDir tmp;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // Neither a nor b exists yet, so the parents have to be created as well.
    qputenv("XDG_CONFIG_HOME", (tmp.path() + u"/a/b"_qs).toUtf8());
    QVERIFY(ensureSettingsDirectory());
    QVERIFY(QDir(settingsDirectory()).exists());
    qputenv("XDG_CONFIG_HOME", old);
}

QTEST_APPLESS_MAIN(TestSettingsDir)
#include "tst_settingsdir.moc"
