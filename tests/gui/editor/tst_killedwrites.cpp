// SPDX-License-Identifier: GPL-3.0-or-later
// Writers killed at random points of their saves: the settings written in
// place (their folder not writable), an editor file written in place (it has
// two hard links) and one replaced whole. After each kill the next start and
// the next save must find one known copy at most, use it, and leave nothing.
//
// QUORV_KILLS (kills per case, default 25), QUORV_KILL_MIB (the file's size,
// default 4) and QUORV_KILL_SEED (the random points) set the run.
#include "base/core/atomicfile.h"
#include "base/profile/profilefile.h"
#include "base/profile/settings.h"
#include "support/scripteddesktop.h"
#include "support/testfiles.h"
#include "testeditor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::readAll;

namespace {

enum class Case { Settings, EditorInPlace, EditorReplacing };

int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The names in the folders that end as the copies and the new files do.
QStringList namesIn(const QStringList &folders, const QString &part)
{
    QStringList found;
    for (const QString &folder : folders) {
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (part.endsWith(u"-") ? name.contains(part) : name.endsWith(part))
                found << folder + u'/' + name;
        }
    }
    return found;
}

// What the kills did, for the figures.
struct Figures
{
    int kills = 0;
    int mixedBefore = 0; // the file a mixture of two versions after the kill
    int withCopy = 0; // a copy was left
    int maxCopies = 0;
    int newFilesBefore = 0; // new files left by the kills
    int named = 0; // the editor named the copy
    int mixedAfter = 0; // settings still mixed after the next start
    int newFilesAfter = 0; // new files left after the next save
};

} // namespace

class TestKilledWrites : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedWrites_data();
    void killedWrites();
};

void TestKilledWrites::killedWrites_data()
{
    QTest::addColumn<Case>("writeCase");
    QTest::newRow("settings-in-place") << Case::Settings;
    QTest::newRow("editor-in-place") << Case::EditorInPlace;
    QTest::newRow("editor-replacing") << Case::EditorReplacing;
}

void TestKilledWrites::killedWrites()
{
    QFETCH(Case, writeCase);
    const int kills = envNumber("QUORV_KILLS", 25);
    const qint64 bytes = qint64(envNumber("QUORV_KILL_MIB", 4)) << 20;
    const quint32 seed
        = quint32(envNumber("QUORV_KILL_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
    QRandomGenerator random(seed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"files"_qs);
    const QString state = dir.filePath(u"state"_qs);
    const QString runtime = dir.filePath(u"runtime"_qs);
    QVERIFY(QDir().mkpath(folder));
    test::EnvOverride stateEnv("XDG_STATE_HOME", state);
    test::EnvOverride runtimeEnv("XDG_RUNTIME_DIR", runtime);
    const QStringList folders { folder, state + u"/quorvell"_qs, runtime + u"/quorvell"_qs };

    // Two versions that differ in every value or line.
    const bool settings = writeCase == Case::Settings;
    const QString file = folder + (settings ? u"/quorv.ini"_qs : u"/big.txt"_qs);
    constexpr int ValueLength = 1000;
    const int keys = int(bytes / (ValueLength + 8));
    const auto version = [&](char letter) {
        if (settings) {
            QByteArray text = "[Kill]\n";
            text.reserve(bytes + 64);
            for (int k = 0; k < keys; ++k)
                text += "K" + QByteArray::number(k) + '=' + QByteArray(ValueLength, letter) + '\n';
            return text;
        }
        QByteArray line(64, letter);
        line[63] = '\n';
        return line.repeated(bytes / 64);
    };
    const QByteArray versions[2] = { version('a'), version('b') };
    const auto isVersion
        = [&](const QByteArray &bytes) { return bytes == versions[0] || bytes == versions[1]; };
    test::writeFile(file, versions[0]);
    if (writeCase == Case::EditorInPlace)
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(folder + u"/other-name.txt"_qs).constData()),
                 0);
    const QByteArray folderName = QFile::encodeName(folder);
    if (settings)
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);
    const auto writable = qScopeGuard([&] { ::chmod(folderName.constData(), 0755); });

    const QStringList arguments = settings
        ? QStringList { u"settings"_qs, file, QString::number(keys), QString::number(ValueLength) }
        : QStringList { u"text"_qs, file, QString::number(bytes) };
    const auto startWriter = [&](QProcess &writer) {
        writer.setProgram(QStringLiteral(QUORV_KILLWRITER));
        writer.setArguments(arguments);
        writer.start();
        return writer.waitForStarted(10000) && writer.waitForReadyRead(10000)
            && writer.readLine() == "ready\n";
    };

    // How long one save takes: the kills fall anywhere within two.
    qint64 window = 0;
    {
        QProcess writer;
        QVERIFY(startWriter(writer));
        QElapsedTimer timer;
        int wrote = 0;
        while (wrote < 3 && writer.waitForReadyRead(30000)) {
            while (writer.canReadLine()) {
                if (writer.readLine().startsWith("wrote") && ++wrote == 1)
                    timer.start();
            }
        }
        QCOMPARE(wrote, 3);
        window = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        writer.kill();
        writer.waitForFinished();
        // That kill, too, may fall inside a save: the rounds begin afresh.
        QCOMPARE(::chmod(folderName.constData(), 0755), 0);
        for (const QString &left :
             namesIn(folders, u".quorv-new-"_qs) + namesIn(folders, u".quorv-old"_qs))
            QVERIFY(QFile::remove(left));
        test::writeFile(file, versions[0]);
        if (settings)
            QCOMPARE(::chmod(folderName.constData(), 0555), 0);
    }

    Figures figures;
    for (int i = 0; i < kills; ++i) {
        // Each round begins with a whole version and nothing left over.
        QVERIFY(isVersion(readAll(file)));
        QCOMPARE(namesIn(folders, u".quorv-old"_qs), QStringList());
        QCOMPARE(namesIn(folders, u".quorv-new-"_qs), QStringList());

        QProcess writer;
        QVERIFY(startWriter(writer));
        QThread::usleep(random.bounded(quint64(window)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(10000));
        ++figures.kills;

        // What the kill left.
        const QStringList copies = namesIn(folders, u".quorv-old"_qs);
        QVERIFY2(copies.size() <= 1, qPrintable(copies.join(u' ')));
        figures.maxCopies = std::max(figures.maxCopies, int(copies.size()));
        const QString copy = findInPlaceCopy(file);
        QCOMPARE(copies.isEmpty() ? QString() : copies[0], copy);
        const QByteArray copied = copy.isEmpty() ? QByteArray() : readAll(copy);
        if (!copy.isEmpty()) {
            ++figures.withCopy;
            QVERIFY2(isVersion(copied), "the copy is not whole");
        }
        const bool mixed = !isVersion(readAll(file));
        figures.mixedBefore += mixed ? 1 : 0;
        // A file left in part always has its copy.
        QVERIFY(!mixed || !copy.isEmpty());
        figures.newFilesBefore += int(namesIn(folders, u".quorv-new-"_qs).size());

        if (settings) {
            // The next start.
            const SettingsFile::BarStartup startup = SettingsFile(file).readBarStartup(0);
            QVERIFY(startup.problem.ok());
            const QByteArray after = readAll(file);
            figures.mixedAfter += isVersion(after) ? 0 : 1;
            QVERIFY2(isVersion(after), "the settings are a mixture after the next start");
            // The write was never confirmed: the old contents are back.
            if (!copy.isEmpty())
                QVERIFY(after == copied);
            QCOMPARE(findInPlaceCopy(file), QString());
            // The next save, the same as the writer's.
            ProfileFile next(file, ProfileFile::Access::Update);
            const char letter = after.at(qsizetype(std::strlen("[Kill]\nK0=")));
            next.writeText(u"Kill", u"K0", QString(ValueLength, QLatin1Char(letter)));
            QVERIFY(next.save().ok());
            QVERIFY(isVersion(readAll(file)));
        } else {
            // The next opening and saving in the editor.
            test::ScriptedDesktop desktop;
            test::TestEditor form(desktop);
            form.loadFile(file);
            const QString notice
                = u"A save of %1 was interrupted: the file may be incomplete. Its old "
                  u"contents are kept in %2."_qs.arg(file, copy);
            QCOMPARE(desktop.messageTexts(),
                     copy.isEmpty() ? QStringList() : QStringList { notice });
            figures.named += copy.isEmpty() ? 0 : 1;
            const QByteArray next = versions[random.bounded(2)];
            form.memo()->setText(QString::fromLatin1(next));
            form.Save1->trigger();
            QCOMPARE(desktop.messageTexts().size(), copy.isEmpty() ? 0 : 2);
            QVERIFY(!form.isModified());
            QVERIFY(readAll(file) == next);
            // The copy stays until the user, told twice, removes it.
            if (!copy.isEmpty()) {
                QVERIFY(QFileInfo::exists(copy));
                QVERIFY(QFile::remove(copy));
            }
        }
        const int left = int(namesIn(folders, u".quorv-new-"_qs).size());
        figures.newFilesAfter += left;
        QCOMPARE(left, 0);
    }
    qInfo("seed %u, %lld MiB, save window %lld us: %d kills; the file left mixed %d times, a "
          "copy %d times (at most %d per file), %d new files; the editor named the copy %d "
          "times; after the next start %d mixed; after the next save %d new files",
          seed, bytes >> 20, window, figures.kills, figures.mixedBefore, figures.withCopy,
          figures.maxCopies, figures.newFilesBefore, figures.named, figures.mixedAfter,
          figures.newFilesAfter);
}

QTEST_MAIN(TestKilledWrites)
#include "tst_killedwrites.moc"
