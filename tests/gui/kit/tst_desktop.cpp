// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/desktop.h"

#include <QTest>

using namespace quorv;

// Runs fileDialogPath() over a table of typed paths: the suffix is added only to a name that does
// not exist yet and has no dot. No application object is needed for this.
class TestDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileDialogPathAddsSuffixOnlyToMissingNames_data();
    void fileDialogPathAddsSuffixOnlyToMissingNames();
};

void TestDesktop::fileDialogPathAddsSuffixOnlyToMissingNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("expected");
    QTest::newRow("existing-name-without-dot")
        << u"/home/u/README"_qs << true << u"/home/u/README"_qs;
    QTest::newRow("missing-name-without-dot")
        << u"/home/u/notes"_qs << false << u"/home/u/notes.txt"_qs;
    QTest::newRow("missing-name-with-dot") << u"/home/u/a.ini"_qs << false << u"/home/u/a.ini"_qs;
    // Only the part after the last slash counts, so the dot in "u.v" does not stop the suffix.
    QTest::newRow("dot-in-directory-only")
        << u"/home/u.v/notes"_qs << false << u"/home/u.v/notes.txt"_qs;
    // Nothing follows the last slash, so there is no name to extend.
    QTest::newRow("directory") << u"/home/u/"_qs << false << u"/home/u/"_qs;
}

void TestDesktop::fileDialogPathAddsSuffixOnlyToMissingNames()
{
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QFETCH(QString, expected);
    QCOMPARE(fileDialogPath(typed, u"txt"_qs, exists), expected);
    // Without a suffix every path must come back as typed.
    QCOMPARE(fileDialogPath(typed, QString(), exists), typed);
}

QTEST_APPLESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
