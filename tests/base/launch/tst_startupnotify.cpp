// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/startupnotify.h"

#include <QTest>

using namespace quorv;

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
};

void TestStartupNotify::makeId_data()
{
    QTest::addColumn<QString>("launchee");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("id");

    QTest::newRow("plain") << u"xterm"_qs << u"box"_qs << u"quorvell-xterm-1234-7-box_TIME99"_qs;
    // Blanks, "=", quotes and "-" would be fields or parts of their own.
    QTest::newRow("unsafe-characters") << u"my \"tool\"=1-x"_qs << u"my-host.lan"_qs
                                       << u"quorvell-my__tool__1_x-1234-7-my_host.lan_TIME99"_qs;
    QTest::newRow("unicode") << u"gr\u00fcn"_qs << u"h"_qs << u"quorvell-gr_n-1234-7-h_TIME99"_qs;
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

    QTest::newRow("new") << u"new"_qs
                         << startup::Fields { { u"ID"_qs, u"a_TIME1"_qs },
                                              { u"NAME"_qs, u"Editor"_qs },
                                              { u"SCREEN"_qs, u"0"_qs } }
                         << QByteArray("new: ID=a_TIME1 NAME=Editor SCREEN=0");
    QTest::newRow("remove") << u"remove"_qs << startup::Fields { { u"ID"_qs, u"a_TIME1"_qs } }
                            << QByteArray("remove: ID=a_TIME1");
    QTest::newRow("blank-quoted") << u"new"_qs << startup::Fields { { u"NAME"_qs, u"My Tool"_qs } }
                                  << QByteArray("new: NAME=\"My Tool\"");
    QTest::newRow("quote-and-backslash-escaped")
        << u"new"_qs << startup::Fields { { u"NAME"_qs, u"say \"hi\" \\o/"_qs } }
        << QByteArray("new: NAME=\"say \\\"hi\\\" \\\\o/\"");
    QTest::newRow("backslash-alone-quoted")
        << u"new"_qs << startup::Fields { { u"BIN"_qs, u"a\\b"_qs } }
        << QByteArray("new: BIN=\"a\\\\b\"");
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
    QTest::newRow("19-bytes-and-nul-fill-one") << QByteArray(19, 'a') << 1;
    QTest::newRow("20-bytes-nul-needs-a-second") << QByteArray(20, 'a') << 2;
    QTest::newRow("empty-is-one-nul") << QByteArray() << 1;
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
    QTest::newRow("backslash-blank-unquoted")
        << QByteArray("change: NAME=a\\ b  ICON=x") << true << u"change"_qs
        << Map { { u"NAME"_qs, u"a b"_qs }, { u"ICON"_qs, u"x"_qs } };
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
    QFETCH(Map, fields);
    const auto parsed = startup::parseMessage(message);
    QCOMPARE(bool(parsed), ok);
    if (!parsed)
        return;
    QCOMPARE(parsed->kind, kind);
    QCOMPARE(parsed->fields, fields);
    // What formatMessage writes reads back the same.
    startup::Fields list;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        list << std::pair(it.key(), it.value());
    QCOMPARE(startup::parseMessage(startup::formatMessage(kind, list))->fields, fields);
}

QTEST_APPLESS_MAIN(TestStartupNotify)
#include "tst_startupnotify.moc"
