// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/startupnotify.h"

#include <QTest>

using namespace quorv;

// Qt runs each test once for every row its _data partner adds, and QFETCH takes the row's columns
// by name. The two assembler tests build an Assembler of their own, so no pending message passes
// from one run to the next.
class TestStartupNotify : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void makeId_data();
    void makeId();
    void formatMessage_data();
    void formatMessage();
    void chunks_data();
    void chunks();
    void parseMessage_data();
    void parseMessage();
    void assemblerInterleavedSenders();
    void assemblerBoundsUnfinished_data();
    void assemblerBoundsUnfinished();
};

namespace {

using Pieces = std::vector<std::array<char, 20>>;

// Feeds pieces of sender from the first (first begins the message when
// begins); the last result.
std::optional<QByteArray> feed(startup::Assembler &assembler, quint32 sender, const Pieces &pieces,
                               qint64 now, bool begins = true)
{
    // Overwritten on each pass, so only the last piece's outcome is returned. With no pieces
    // nothing reaches the assembler and the result stays empty.
    std::optional<QByteArray> result;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        result = assembler.add(sender, begins && i == 0, pieces[i], now);
    return result;
}

// The message's pieces without the one with the NUL.
Pieces unfinished(const QByteArray &message)
{
    // The NUL sits in the last piece, so dropping that one leaves a message that cannot end. A
    // message of 19 bytes or fewer fits in one piece with its NUL and would leave nothing to feed.
    Pieces pieces = startup::chunks(message);
    pieces.pop_back();
    return pieces;
}

} // namespace

void TestStartupNotify::makeId_data()
{
    QTest::addColumn<QString>("launchee");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("id");

    // The numbers 1234 and 7 come from the call in makeId and 99 follows _TIME. The dashes
    // separate the parts, which is why a dash inside a name must not survive.
    QTest::newRow("plain") << u"xterm"_qs << u"box"_qs << u"quorvell-xterm-1234-7-box_TIME99"_qs;
    // Blanks, "=", quotes and "-" would be fields or parts of their own.
    QTest::newRow("unsafe-characters") << u"my \"tool\"=1-x"_qs << u"my-host.lan"_qs
                                       << u"quorvell-my__tool__1_x-1234-7-my_host.lan_TIME99"_qs;
    // The letter becomes one underscore although UTF-8 would take two bytes for it, so replacement
    // counts characters, not bytes.
    QTest::newRow("unicode") << u"gr\u00fcn"_qs << u"h"_qs << u"quorvell-gr_n-1234-7-h_TIME99"_qs;
    // Of 40 letters 32 stay; the parts after the name are not shortened.
    QTest::newRow("long-name-cut")
        << QString(40, u'a') << u"h"_qs << u"quorvell-%1-1234-7-h_TIME99"_qs.arg(QString(32, u'a'));
}

void TestStartupNotify::makeId()
{
    QFETCH(QString, launchee);
    QFETCH(QString, host);
    QFETCH(QString, id);
    QCOMPARE(startup::makeId(launchee, 1234, 7, host, 99), id);
}

void TestStartupNotify::formatMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<startup::Fields>("fields");
    QTest::addColumn<QByteArray>("message");

    // The fields come out in the order of the list, separated by one blank, with none after the
    // last.
    QTest::newRow("new") << u"new"_qs
                         << startup::Fields { { u"ID"_qs, u"a_TIME1"_qs },
                                              { u"NAME"_qs, u"Editor"_qs },
                                              { u"SCREEN"_qs, u"0"_qs } }
                         << QByteArray("new: ID=a_TIME1 NAME=Editor SCREEN=0");
    QTest::newRow("remove") << u"remove"_qs << startup::Fields { { u"ID"_qs, u"a_TIME1"_qs } }
                            << QByteArray("remove: ID=a_TIME1");
    // Quotes appear only where the value needs them: the blank would otherwise end the field after
    // "My".
    QTest::newRow("blank-quoted") << u"new"_qs << startup::Fields { { u"NAME"_qs, u"My Tool"_qs } }
                                  << QByteArray("new: NAME=\"My Tool\"");
    QTest::newRow("quote-and-backslash-escaped")
        << u"new"_qs << startup::Fields { { u"NAME"_qs, u"say \"hi\" \\o/"_qs } }
        << QByteArray("new: NAME=\"say \\\"hi\\\" \\\\o/\"");
    // A backslash is reason enough for quotes even without a blank, and it is doubled inside them
    // so that a reader does not take it for an escape.
    QTest::newRow("backslash-alone-quoted")
        << u"new"_qs << startup::Fields { { u"BIN"_qs, u"a\\b"_qs } }
        << QByteArray("new: BIN=\"a\\\\b\"");
    // An empty value takes its key and the separating blank along, so no "ICON=" is left at the
    // end.
    QTest::newRow("empty-left-out")
        << u"new"_qs << startup::Fields { { u"ID"_qs, u"x"_qs }, { u"ICON"_qs, QString() } }
        << QByteArray("new: ID=x");
    QTest::newRow("utf8") << u"new"_qs << startup::Fields { { u"NAME"_qs, u"gr\u00fcn"_qs } }
                          << QByteArray("new: NAME=gr\xc3\xbcn");
}

void TestStartupNotify::formatMessage()
{
    QFETCH(QString, kind);
    QFETCH(startup::Fields, fields);
    QFETCH(QByteArray, message);
    QCOMPARE(startup::formatMessage(kind, fields), message);
}

void TestStartupNotify::chunks_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("count");

    QTest::newRow("short-one-piece") << QByteArray("remove: ID=x") << 1;
    // 19 bytes and the NUL make exactly 20, the size of one piece; one byte more, as in the next
    // row, pushes the NUL into a second piece that holds nothing else.
    QTest::newRow("19-bytes-and-nul-fill-one") << QByteArray(19, 'a') << 1;
    QTest::newRow("20-bytes-nul-needs-a-second") << QByteArray(20, 'a') << 2;
    QTest::newRow("empty-is-one-nul") << QByteArray() << 1;
    // 101 bytes and the NUL are 102, which five pieces (100 bytes) cannot hold, so six are needed.
    QTest::newRow("long") << QByteArray(101, 'b') << 6;
}

// The pieces put back together give the message and its NUL, then padding.
void TestStartupNotify::chunks()
{
    QFETCH(QByteArray, message);
    QFETCH(int, count);
    const auto pieces = startup::chunks(message);
    QCOMPARE(int(pieces.size()), count);
    QByteArray joined;
    for (const auto &piece : pieces)
        joined.append(piece.data(), 20);
    QCOMPARE(joined.size(), 20 * count);
    QCOMPARE(joined.left(message.size()), message);
    // The NUL and the padding look alike, so they are compared together: for 101 bytes in six
    // pieces, 120 - 101 = 19 zero bytes must follow.
    QCOMPARE(joined.mid(message.size()), QByteArray(20 * count - message.size(), '\0'));
}

void TestStartupNotify::parseMessage_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QMap<QString, QString>>("fields");

    using Map = QMap<QString, QString>;
    QTest::newRow("remove") << QByteArray("remove: ID=a_TIME1") << true << u"remove"_qs
                            << Map { { u"ID"_qs, u"a_TIME1"_qs } };
    QTest::newRow("quoted-and-escaped")
        << QByteArray("new: NAME=\"say \\\"hi\\\" \\\\o/\" SCREEN=0") << true << u"new"_qs
        << Map { { u"NAME"_qs, u"say \"hi\" \\o/"_qs }, { u"SCREEN"_qs, u"0"_qs } };
    // Outside quotes a backslash keeps the next blank in the value, giving "a b"; the two blanks
    // after it count as one separator and make no empty field.
    QTest::newRow("backslash-blank-unquoted")
        << QByteArray("change: NAME=a\\ b  ICON=x") << true << u"change"_qs
        << Map { { u"NAME"_qs, u"a b"_qs }, { u"ICON"_qs, u"x"_qs } };
    // Without a kind and its colon nothing is parsed, even though the field itself is well formed.
    QTest::newRow("no-kind") << QByteArray("ID=x") << false << QString() << Map {};
    QTest::newRow("open-quote") << QByteArray("new: NAME=\"x") << false << QString() << Map {};
    QTest::newRow("no-equals") << QByteArray("new: NAME") << false << QString() << Map {};
}

void TestStartupNotify::parseMessage()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, ok);
    QFETCH(QString, kind);
    using Map = QMap<QString, QString>;
    // The alias has no comma in it; written out, the map's type would be split by the macro into
    // two arguments.
    QFETCH(Map, fields);
    const auto parsed = startup::parseMessage(message);
    QCOMPARE(bool(parsed), ok);
    // A failed parse has no kind or fields to look at, so the rows with ok false end here.
    if (!parsed)
        return;
    QCOMPARE(parsed->kind, kind);
    QCOMPARE(parsed->fields, fields);
    // What formatMessage writes reads back the same.
    startup::Fields list;
    // The map gives its keys sorted, so the message written may order its fields otherwise than
    // the one read (ICON before NAME). Comparing maps makes that order irrelevant.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        list << std::pair(it.key(), it.value());
    QCOMPARE(startup::parseMessage(startup::formatMessage(kind, list))->fields, fields);
}

void TestStartupNotify::assemblerInterleavedSenders()
{
    startup::Assembler assembler;
    const QByteArray one = "new: ID=one_TIME1 NAME=\"First Tool\" SCREEN=0";
    const QByteArray two = "remove: ID=two_TIME2 and a little more";
    // With its NUL, one has 45 bytes and fills three pieces; two has 39 and fills two. The checks
    // below index the pieces by these counts.
    const Pieces a = startup::chunks(one);
    const Pieces b = startup::chunks(two);
    QCOMPARE(a.size(), 3u);
    QCOMPARE(b.size(), 2u);
    QVERIFY(!assembler.add(1, true, a[0], 0));
    QVERIFY(!assembler.add(2, true, b[0], 0));
    QVERIFY(!assembler.add(1, false, a[1], 1));
    // Sender 2 completes while sender 1 still waits for its third piece, so pieces must be
    // gathered by sender and not in one common buffer.
    QCOMPARE(assembler.add(2, false, b[1], 2), std::optional<QByteArray>(two));
    QCOMPARE(assembler.add(1, false, a[2], 3), std::optional<QByteArray>(one));
    // A completed message leaves nothing behind: its end again completes none.
    QVERIFY(!assembler.add(1, false, a[2], 4));
    QVERIFY(!assembler.add(2, false, b[1], 4));
    // The rest of a message whose beginning was not seen.
    QVERIFY(!assembler.add(3, false, a[2], 4));
    // A new beginning replaces the sender's unfinished message.
    QVERIFY(!feed(assembler, 1, unfinished(two), 5));
    // Were the 20 bytes left from two kept, they would stand before the text of one and the
    // comparison would fail.
    QCOMPARE(feed(assembler, 1, a, 6), std::optional<QByteArray>(one));
    QVERIFY(!assembler.add(1, false, a[2], 7));
}

void TestStartupNotify::assemblerBoundsUnfinished_data()
{
    QTest::addColumn<int>("senders"); // each leaves a message unfinished
    QTest::addColumn<qint64>("later"); // when the kept ones go on
    QTest::addColumn<int>("firstKept"); // the oldest sender whose message still completes
    const auto max = int(startup::Assembler::MaxPending);
    const qint64 age = startup::Assembler::MaxAge;
    // The stream checks the type of each value against its column, hence the casts to int and
    // qint64 here and above.
    QTest::newRow("within-the-bound") << max << qint64(1) << 0;
    // Ten senders more than fit push out numbers 0 to 9, so 10 is the first that can complete.
    QTest::newRow("over-the-bound-drops-the-oldest") << max + 10 << qint64(1) << 10;
    QTest::newRow("a-million") << 1000000 << qint64(1) << 1000000 - max;
    // The pieces arrive at time 0 and the ends at age + 1, one past the limit. firstKept equals
    // the number of senders, which means that none completes.
    QTest::newRow("too-old") << 3 << age + 1 << 3;
}

void TestStartupNotify::assemblerBoundsUnfinished()
{
    QFETCH(int, senders);
    QFETCH(qint64, later);
    QFETCH(int, firstKept);
    startup::Assembler assembler;
    const QByteArray message = "new: ID=x_TIME1 NAME=Tool SCREEN=0";
    const Pieces pieces = startup::chunks(message);
    // The message has 34 bytes and so two pieces: start holds the first 20 bytes, and
    // pieces.back() the other 14 with the NUL.
    const Pieces start = unfinished(message);
    for (int sender = 0; sender < senders; ++sender) {
        // At sender MaxPending one message too many is open and sender 0 must have gone. Below
        // that number oldest is negative and nothing is checked.
        QVERIFY(!feed(assembler, quint32(sender), start, 0));
        // Past the bound, the oldest one kept has gone: its end completes none.
        if (const int oldest = sender - int(startup::Assembler::MaxPending); oldest >= 0)
            QVERIFY(!assembler.add(quint32(oldest), false, pieces.back(), 0));
    }
    // Only the kept ones complete, each once.
    for (int sender = 0; sender < senders; ++sender) {
        const auto complete = assembler.add(quint32(sender), false, pieces.back(), later);
        // The same loop covers dropped, expired and kept senders: below firstKept the end must
        // give nothing, from there on the whole message.
        QCOMPARE(complete.has_value(), sender >= firstKept);
        if (complete)
            QCOMPARE(*complete, message);
    }
    // In the too-old row 3 > 3 is false, as no message was completed whose end could be repeated.
    if (senders > firstKept)
        QVERIFY(!assembler.add(quint32(senders - 1), false, pieces.back(), later));
    // Ever longer without an end: not a message, and its end completes none.
    QVERIFY(!assembler.add(7, true, start[0], later));
    // The division rounds down, so one more turn is needed to pass the limit: were MaxLength 110,
    // six turns would add 120 bytes to the 20 already there. None of the pieces holds a NUL, so
    // nothing ends the message early.
    for (int i = 0; i < startup::Assembler::MaxLength / 20 + 1; ++i)
        QVERIFY(!assembler.add(7, false, start[0], later));
    QVERIFY(!assembler.add(7, false, pieces.back(), later));
}

// The class with Q_OBJECT stands in a source file, so its moc output has to be included here,
// after the declaration.
QTEST_APPLESS_MAIN(TestStartupNotify)
#include "tst_startupnotify.moc"
