// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/profile/launchitem.h"

#include <QTest>

using namespace quorv;

namespace quorv {
// Shown by QCOMPARE when two items differ.
char *toString(const LaunchItem &it)
{
    // QCOMPARE finds this overload through the namespace of LaunchItem, so it has to stand in
    // quorv. The text is allocated by QTest::toString and freed by QCOMPARE. Pressed and
    // PointerInside are not part of it.
    return QTest::toString(u"{%1|%2|%3|%4|%5|%6}"_qs.arg(it.Command, it.IconFile)
                               .arg(it.IconIndex)
                               .arg(it.WorkDir, it.Name)
                               .arg(it.AskParams));
}
} // namespace quorv

namespace {

// Sets the six fields that the text form carries, in the order they have there. Pressed and
// PointerInside keep the values of a new LaunchItem.
LaunchItem item(const QString &command, const QString &iconFile, qint16 iconIndex,
                const QString &workDir, const QString &name, bool askParams)
{
    LaunchItem it;
    it.Command = command;
    it.IconFile = iconFile;
    it.IconIndex = iconIndex;
    it.WorkDir = workDir;
    it.Name = name;
    it.AskParams = askParams;
    return it;
}

} // namespace

// The text form is command, icon file, index, working directory, name and flag, separated by
// commas without any quoting. The parse tests fix what incomplete or odd text gives, and
// roundTrips fixes that FormatLaunchItem writes what ParseLaunchItem reads back.
class TestLaunchItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parses_data();
    void parses();
    void fails_data();
    void fails();
    void cutsLongFields();
    void commaInCommandFailsOnRead();
    void roundTrips_data();
    void roundTrips();
};

void TestLaunchItem::parses_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<LaunchItem>("expected");

    // Four commas are enough: they close the command, icon file, index and directory, while the
    // name and flag fall back to empty and false.
    QTest::newRow("default-empty-item") << u",,0,,"_qs << LaunchItem();
    QTest::newRow("full-item-asking")
        << u"C:\\ED\\ED.EXE,C:\\ED\\ED.EXE,2,C:\\ED,Editor,1"_qs
        << item(u"C:\\ED\\ED.EXE"_qs, u"C:\\ED\\ED.EXE"_qs, 2, u"C:\\ED"_qs, u"Editor"_qs, true);
    QTest::newRow("command-with-parameters")
        << u"C:\\ED\\ED.EXE NOTES.TXT,,0,,Notes,0"_qs
        << item(u"C:\\ED\\ED.EXE NOTES.TXT"_qs, {}, 0, {}, u"Notes"_qs, false);
    QTest::newRow("ends-after-index") << u"A,B,5,"_qs << item(u"A"_qs, u"B"_qs, 5, {}, {}, false);
    // A name counts only when a comma closes it. Here N has none after it, so the name is empty.
    QTest::newRow("name-without-comma-is-empty")
        << u"A,B,0,W,N"_qs << item(u"A"_qs, u"B"_qs, 0, u"W"_qs, {}, false);
    // The flag is all that follows the fifth comma, here "1,X", and only the exact text "1" sets
    // it.
    QTest::newRow("text-after-sixth-comma")
        << u"A,B,0,W,N,1,X"_qs << item(u"A"_qs, u"B"_qs, 0, u"W"_qs, u"N"_qs, false);
    QTest::newRow("leading-blank-negative-index")
        << u"A,B, -7,W,N,1"_qs << item(u"A"_qs, u"B"_qs, -7, u"W"_qs, u"N"_qs, true);
    // A dollar sign starts a hexadecimal number: $1F is 1 * 16 + 15 = 31.
    QTest::newRow("hex-index") << u"A,B,$1F,W,N,1"_qs
                               << item(u"A"_qs, u"B"_qs, 31, u"W"_qs, u"N"_qs, true);
    QTest::newRow("index-limits-low")
        << u"A,B,-32768,W,N,1"_qs << item(u"A"_qs, u"B"_qs, -32768, u"W"_qs, u"N"_qs, true);
    QTest::newRow("index-limits-high")
        << u"A,B,32767,W,N,0"_qs << item(u"A"_qs, u"B"_qs, 32767, u"W"_qs, u"N"_qs, false);
    // A blank before the index is accepted, but one after the flag is not: "1 " differs from "1"
    // and reads as false.
    QTest::newRow("flag-one-then-blank")
        << u"A,B,0,W,N,1 "_qs << item(u"A"_qs, u"B"_qs, 0, u"W"_qs, u"N"_qs, false);
    QTest::newRow("flag-word-true")
        << u"A,B,0,W,N,true"_qs << item(u"A"_qs, u"B"_qs, 0, u"W"_qs, u"N"_qs, false);
    // The fields are taken by position, so the second half of the directory becomes the name and
    // "N,1" is left as the flag, which reads as false.
    QTest::newRow("comma-in-workdir-shifts-name")
        << u"A,B,0,W1,W2,N,1"_qs << item(u"A"_qs, u"B"_qs, 0, u"W1"_qs, u"W2"_qs, false);
}

void TestLaunchItem::parses()
{
    QFETCH(QString, value);
    QFETCH(LaunchItem, expected);
    QCOMPARE(ParseLaunchItem(value).orThrow(), expected);
}

void TestLaunchItem::fails_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    const QString emptyText = u"'' is not a valid integer value"_qs;
    QTest::newRow("empty-value") << QString() << emptyText;
    // Text without a comma closes no field at all, so the index is looked for in an empty text and
    // the message quotes ''.
    QTest::newRow("no-comma") << u"C:\\ED\\ED.EXE"_qs << emptyText;
    QTest::newRow("two-commas") << u"A,B,5"_qs << emptyText;
    QTest::newRow("index-not-a-number")
        << u"A,B,x,W,N,1"_qs << u"'x' is not a valid integer value"_qs;
    QTest::newRow("blank-after-digits")
        << u"A,B,7 ,W,N,1"_qs << u"'7 ' is not a valid integer value"_qs;
    // 40000 fits into 32 bits but not into a qint16, whose highest value is 32767, so it fails the
    // range check instead of the conversion.
    QTest::newRow("index-beyond-16-bits") << u"A,B,40000,W,N,1"_qs << u"Range check error"_qs;
    QTest::newRow("index-below-16-bits") << u"A,B,-32769,W,N,1"_qs << u"Range check error"_qs;
    // This is 2 to the power of 32, too large for the 32-bit conversion that comes first, hence
    // the other message.
    QTest::newRow("index-beyond-32-bits")
        << u"A,B,4294967296,W,N,1"_qs << u"'4294967296' is not a valid integer value"_qs;
}

void TestLaunchItem::fails()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    try {
        (void)ParseLaunchItem(value).orThrow();
        // Reached only when nothing was thrown; without it, a value wrongly accepted would pass
        // the test in silence.
        QFAIL("parsed");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestLaunchItem::cutsLongFields()
{
    const QString command(100, QLatin1Char('c'));
    const QString iconFile(90, QLatin1Char('i'));
    const QString workDir(50, QLatin1Char('w'));
    const QString name(30, QLatin1Char('n'));
    const LaunchItem parsed
        = ParseLaunchItem(command + u',' + iconFile + u",0," + workDir + u',' + name + u",1")
              .orThrow();
    // Each field is cut by itself after the split at the commas: the 21 letters cut from the
    // command do not run over into the icon file.
    QCOMPARE(parsed.Command, command.left(79));
    QCOMPARE(parsed.IconFile, iconFile.left(79));
    QCOMPARE(parsed.WorkDir, workDir.left(40));
    QCOMPARE(parsed.Name, name.left(25));
    QVERIFY(parsed.AskParams);
}

void TestLaunchItem::commaInCommandFailsOnRead()
{
    const LaunchItem it = item(u"C:\\ED\\ED.EXE a,b"_qs, u"C:\\ED\\ED.EXE"_qs, 0, u"C:\\ED"_qs,
                               u"Editor"_qs, false);
    const QString value = FormatLaunchItem(it);
    // The comma in the command is written as it is, which adds a field: the third one is now the
    // icon file's path, and reading it as the index fails.
    QCOMPARE(value, u"C:\\ED\\ED.EXE a,b,C:\\ED\\ED.EXE,0,C:\\ED,Editor,0"_qs);
    try {
        (void)ParseLaunchItem(value).orThrow();
        QFAIL("parsed");
    } catch (const ConvertError &e) {
        QCOMPARE(e.message(), u"'C:\\ED\\ED.EXE' is not a valid integer value"_qs);
    }
}

void TestLaunchItem::roundTrips_data()
{
    QTest::addColumn<LaunchItem>("original");
    QTest::addColumn<QString>("value");

    QTest::newRow("negative-index")
        << item(u"C:\\ED\\ED.EXE"_qs, u"C:\\ED\\ED.EXE"_qs, -1, u"C:\\ED"_qs, u"Editor"_qs, false)
        << u"C:\\ED\\ED.EXE,C:\\ED\\ED.EXE,-1,C:\\ED,Editor,0"_qs;
    // Writing gives all five commas and the flag, although the parse would accept the shorter
    // ",,0,,".
    QTest::newRow("empty-item") << LaunchItem() << u",,0,,,0"_qs;
    QTest::newRow("linux-paths-asking")
        << item(u"/usr/bin/vi /home/ana/notes.txt"_qs, u"/usr/share/icons/vi.png"_qs, 32767,
                u"/home/ana/"_qs, u"Notes \u00e9\u20ac"_qs, true)
        << u"/usr/bin/vi /home/ana/notes.txt,/usr/share/icons/vi.png,32767,/home/ana/,Notes \u00e9\u20ac,1"_qs;
    // The longest text an item within the limits can give, with the longest index, -32768.
    QTest::newRow("full-length-fields")
        << item(QString(79, QLatin1Char('c')), QString(79, QLatin1Char('i')), -32768,
                QString(40, QLatin1Char('w')), QString(25, QLatin1Char('n')), true)
        << QString(79, QLatin1Char('c')) + u',' + QString(79, QLatin1Char('i')) + u",-32768,"
            + QString(40, QLatin1Char('w')) + u',' + QString(25, QLatin1Char('n')) + u",1";
}

void TestLaunchItem::roundTrips()
{
    QFETCH(LaunchItem, original);
    QFETCH(QString, value);
    LaunchItem pressed = original;
    // Both flags are set before writing, to show that neither reaches the text; the item read back
    // is then compared with the original that lacks them.
    pressed.Pressed = true;
    pressed.PointerInside = true;
    QCOMPARE(FormatLaunchItem(pressed), value);
    // 79 + 79 + 40 + 25 letters, 6 for the index, 1 for the flag and 5 commas make 235.
    QVERIFY(value.size() <= 235);
    QCOMPARE(ParseLaunchItem(value).orThrow(), original);
}

QTEST_APPLESS_MAIN(TestLaunchItem)
#include "tst_launchitem.moc"
