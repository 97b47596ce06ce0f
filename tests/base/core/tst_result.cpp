// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/result.h"

#include <QTest>

using namespace quorv;

// Checks Result, which holds a value or an error, and Status, which holds success or an error. The
// tests build them from values and from error objects, read them back, and raise the errors with
// orThrow(). Much of the care goes to the error's dynamic class, which has to survive copying,
// conversion and a catch by base class, because callers catch by specific class.
class TestResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueAndError();
    void orThrowKeepsTheMessage();
    void errorsKeepTheirClass();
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
    // An error object converts implicitly, so a function can simply return it.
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

// An error kept as a value, passed on and raised again is caught as its
// own class, with its message.
void TestResult::errorsKeepTheirClass()
{
    const Result<int> range = RangeError();
    // The error goes from a Result to a Status by way of error(). The dynamic_cast below would
    // fail if only the base part had been copied.
    const Status passedOn = range.error();
    QVERIFY(dynamic_cast<const RangeError *>(&passedOn.error()));
    QVERIFY_THROWS_EXCEPTION(RangeError, passedOn.orThrow());
    QVERIFY_THROWS_EXCEPTION(FileCreateError,
                             (void)Result<QString>(FileCreateError(u"/x"_qs)).orThrow());
    // Caught as the base class and kept: still its own class.
    const Result<int> caught = []() -> Result<int> {
        try {
            throw ConvertError(u"q"_qs);
        } catch (const Error &error) {
            // The static type here is Error, yet the ConvertError behind it has to be what is
            // kept.
            return error;
        }
    }();
    QVERIFY_THROWS_EXCEPTION(ConvertError, (void)Result<int>(caught).orThrow());
    try {
        // Raised a second time from the same const Status: throwing does not use the error up.
        passedOn.orThrow();
    } catch (const Error &error) {
        QCOMPARE(error.message(), u"Range check error"_qs);
    }
    // A copy shares nothing that the original's end takes away.
    Status copy;
    {
        // Destroyed at the end of this block, before the copy is read.
        const Status original = FileOpenError(u"/y"_qs);
        copy = original;
    }
    QCOMPARE(copy.error().message(), u"Cannot open file /y"_qs);
}

QTEST_APPLESS_MAIN(TestResult)
#include "tst_result.moc"
