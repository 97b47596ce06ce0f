// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/result.h"

#include <QTest>

using namespace quorv;

class TestResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueAndError();
    void orThrowKeepsTheMessage();
    void catchErrorAnswersWhatWasThrown();
};

void TestResult::valueAndError()
{
    const Result<int> good = 7;
    QVERIFY(good.ok());
    QCOMPARE(good.value(), 7);
    QCOMPARE(good.valueOr(1), 7);

    const Result<int> bad = FileOpenError(QStringLiteral("/x/y"));
    QVERIFY(!bad);
    QCOMPARE(bad.error().message(), FileOpenError(QStringLiteral("/x/y")).message());
    QCOMPARE(bad.valueOr(1), 1);

    const Status done;
    QVERIFY(done.ok());
    const Status failed = RangeError();
    QCOMPARE(failed.error().message(), RangeError().message());
}

void TestResult::orThrowKeepsTheMessage()
{
    Result<QString> bad = ProfileWriteError(QStringLiteral("quorv.ini"));
    try {
        (void)std::move(bad).orThrow();
        QFAIL("no throw");
    } catch (const Error &error) {
        QCOMPARE(error.message(), ProfileWriteError(QStringLiteral("quorv.ini")).message());
    }
    QCOMPARE(Result<QString>(QStringLiteral("a")).orThrow(), QStringLiteral("a"));
    QVERIFY_THROWS_EXCEPTION(Error, Status(StreamWriteError()).orThrow());
}

void TestResult::catchErrorAnswersWhatWasThrown()
{
    const auto thrown = catchError([]() -> int { throw InvalidIconError(); });
    QVERIFY(!thrown.ok());
    QCOMPARE(thrown.error().message(), InvalidIconError().message());
    QCOMPARE(catchError([] { return 3; }).value(), 3);
    QVERIFY(catchError([] {}).ok());
}

QTEST_APPLESS_MAIN(TestResult)
#include "tst_result.moc"
