// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/programfilter.h"

#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;

class TestProgramFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsFoldersAndPrograms_data();
    void listsFoldersAndPrograms();
};

// The two rows differ only in notes.txt, the one entry made without execute permission. The folder
// is expected in both.
void TestProgramFilter::listsFoldersAndPrograms_data()
{
    QTest::addColumn<bool>("programsOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("programs") << true
                              << QStringList { u"folder"_qs, u"program"_qs, u"script.sh"_qs };
    QTest::newRow("all") << false
                         << QStringList { u"folder"_qs, u"notes.txt"_qs, u"program"_qs,
                                          u"script.sh"_qs };
}

// A folder of readable entries, some executable, as the file dialog's model
// lists them through the filter.
void TestProgramFilter::listsFoldersAndPrograms()
{
    QFETCH(bool, programsOnly);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_qs));
    const auto make = [&dir](const QString &name, bool executable) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file gets the same script line, so notes.txt differs from the programs in its name
        // and permissions, not in its content.
        file.write("#!/bin/sh\n");
        file.close();
        // setPermissions replaces the whole set, so the read and write bits are named along with
        // the execute bits.
        auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser;
        if (executable)
            permissions |= QFile::ExeOwner | QFile::ExeUser;
        QVERIFY(file.setPermissions(permissions));
    };
    make(u"program"_qs, true);
    make(u"script.sh"_qs, true);
    make(u"notes.txt"_qs, false);

    QFileSystemModel files;
    // Leaving out "." and ".." makes the row count exactly 4: the folder and three files.
    files.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    const QModelIndex root = files.setRootPath(dir.path());
    QTRY_COMPARE(files.rowCount(root), 4); // the model lists in the background

    ProgramFilter filter;
    filter.setSourceModel(&files);
    // For "all" the second call has to bring back notes.txt, which the first one hid. For
    // "programs" it repeats the value already set.
    filter.setProgramsOnly(true); // switched on and, for "all", off again
    filter.setProgramsOnly(programsOnly);
    // A proxy model has indexes of its own, so the folder's source index is mapped before its rows
    // are counted and read.
    const QModelIndex proxyRoot = filter.mapFromSource(root);
    QStringList listed;
    for (int row = 0; row < filter.rowCount(proxyRoot); ++row)
        listed << filter.index(row, 0, proxyRoot).data().toString();
    // Sorting makes the comparison independent of the order in which the model lists the entries.
    listed.sort();
    QCOMPARE(listed, expected);
}

QTEST_MAIN(TestProgramFilter)
#include "tst_programfilter.moc"
