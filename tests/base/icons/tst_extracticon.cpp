// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/icons/bytesource.h"
#include "base/icons/extracticon.h"
#include "base/icons/winicons.h"
#include "support/iconfixtures.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace quorv;
using namespace quorv::test;
using Answer = ExtractedIcon::Answer;

namespace {

// Builds small icon files, Windows executables, programs and desktop entries in a temporary
// folder, and checks what extractIcon answers for a name and an index. Each picture has its own
// mix of size and colour, so the centre pixel of a result tells which picture was taken. The
// fixtures are written once, while the environment and the theme are set again before each data
// row, so a row may change them freely. Later tests go below extractIcon to the winres parser and
// the byte sources, feeding them cut, altered and repetitive data and counting the bytes read.
const QColor Red(200, 0, 0);
const QColor Green(0, 160, 0);
// The same colour as the fill #0000c8 in pic.svg, since 0xc8 is 200.
const QColor Blue(0, 0, 200);
const QColor Gray(90, 90, 90);
const QColor Yellow(220, 220, 0);
const QColor Teal(0, 128, 128);

QByteArray img(int side, QColor color, int bpp = 32)
{
    return dibImage(markedImage(side, color), bpp);
}

// In table order: a named group, then numbered ones; the middle group holds
// three sizes.
QList<IconGroup> threeGroups()
{
    // At a wanted size of 32 the groups give Red, Green and Blue in that order. Yellow is used
    // only for the 16 and 48 pixel images of the middle group, so a Yellow result means that the
    // wrong size was picked. The five images are also the five leaves that
    // damagedExecutables_data() alters, so a change here must be carried over there, to
    // truncationSweep() and to the list in extractAllGroups().
    return { IconGroup { u"MAINICON"_qs, 0, { img(32, Red, 8) } },
             IconGroup { {}, 5, { img(16, Yellow, 4), img(32, Green, 24), img(48, Yellow) } },
             IconGroup { {}, 9, { img(32, Blue) } } };
}

// The image must not be empty, because pixel() needs a valid position. QColor drops the alpha of
// the pixel value, so the result compares equal to the opaque constants above.
QColor centre(const Icon &icon)
{
    const QImage image = icon.image().convertToFormat(QImage::Format_ARGB32);
    return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// Overwrites two bytes in place, so at + 2 must not exceed the size. data() detaches a shared
// array first, which leaves the good file that a damaged copy was made from unchanged.
void poke16(QByteArray &b, qint64 at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

void poke32(QByteArray &b, qint64 at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

// Adds the owner's execute bit and keeps the other permissions.
bool makeExecutable(const QString &path)
{
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// Reads every group of data as the extractor does and returns the first
// broken promise: a resource range outside the data, an answer past the last
// group, a null image, or (when onlyKnownImages, as for a truncated file) an
// image that is none of those that threeGroups() holds. Empty when all held.
QString extractAllGroups(QByteArrayView data, bool onlyKnownImages)
{
    const BufferSource source(data);
    const auto resources = winres::readIconResources(source);
    // Refusing the data outright is a correct outcome for a damaged file, so it counts as no
    // broken promise.
    if (!resources)
        return {};
    const auto inside = [&data](const winres::Range &r) {
        return r.offset >= 0 && r.size >= 0 && r.offset + r.size <= data.size();
    };
    for (const winres::Range &r : resources->groups)
        if (!inside(r))
            return u"group range %1+%2"_qs.arg(r.offset).arg(r.size);
    for (const winres::Range &r : resources->icons)
        if (!inside(r))
            return u"icon range %1+%2"_qs.arg(r.offset).arg(r.size);
    // Width and centre colour of each image in threeGroups(). Colour alone is not enough, as
    // Yellow occurs at both 16 and 48 pixels.
    const QList<std::pair<int, QColor>> images {
        { 32, Red }, { 16, Yellow }, { 32, Green }, { 48, Yellow }, { 32, Blue }
    };
    // Runs one step past the last group on purpose: with three groups, index 3 is asked for too
    // and must bring an error or no image.
    for (qsizetype i = 0; i <= resources->groups.size(); ++i) {
        const Result<std::optional<QImage>> group = winres::groupIcon(source, *resources, i, 32);
        // An error is an accepted answer for damaged data; only a wrong success is reported.
        if (!group)
            continue;
        const std::optional<QImage> &image = *group;
        if (i == resources->groups.size()) {
            if (image)
                return u"an image past the last group"_qs;
            continue;
        }
        if (!image)
            continue;
        if (image->isNull())
            return u"a null image in group %1"_qs.arg(i);
        const std::pair<int, QColor> got { image->width(), centre(Icon(*image)) };
        // Comparing the height with the width first makes sure that the image is square, as the
        // list holds widths only.
        if (onlyKnownImages && (image->height() != got.first || !images.contains(got)))
            return u"group %1: a %2x%3 image of %4"_qs.arg(i)
                .arg(image->width())
                .arg(image->height())
                .arg(got.second.name());
    }
    return {};
}

} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around each data row. The _data()
// functions run before init() of their rows, so they may use path() but not the environment or
// files that a row sets up.
class TestExtractIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sources_data();
    void sources();
    void damagedSources_data();
    void damagedSources();
    void pathLookup();
    void programFromDesktopEntry_data();
    void programFromDesktopEntry();
    void programWithoutEntry_data();
    void programWithoutEntry();
    void desktopFile_data();
    void desktopFile();
    void damagedExecutables_data();
    void damagedExecutables();
    void truncationSweep();
    void repeatedFoldersReadOnce_data();
    void repeatedFoldersReadOnce();
    void fileSourceReadsLikeBuffer();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path(name)).path()));
        QVERIFY(writeBytes(path(name), bytes));
    }
    // The body continues the [Desktop Entry] group, so it holds plain key lines such as Exec= and
    // Icon=, each ended by a newline.
    void writeDesktop(const QString &name, const QString &body)
    {
        write(name, (u"[Desktop Entry]\nType=Application\nName=X\n"_qs + body).toUtf8());
    }

    QTemporaryDir m_dir;
    // PATH as it was before the first init() replaced it; cleanup() puts it back after each row.
    QByteArray m_oldPath;
};

void TestExtractIcon::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_oldPath = qgetenv("PATH");
    // Two sizes of one icon: index 0 must give the 32 pixel Red image, and index 1 does not exist.
    write(u"icon.ico"_qs, icoFile({ img(16, Green), img(32, Red) }));
    write(u"pic.png"_qs, pngImage(markedImage(40, Green)));
    write(u"pic.svg"_qs,
          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
          "<rect width='10' height='10' fill='#0000c8'/></svg>");
    QVERIFY(markedImage(32, Teal).save(path(u"pic.xpm"_qs), "XPM"));
    QVERIFY(markedImage(32, Teal).convertToFormat(QImage::Format_RGB32).save(path(u"pic.bmp"_qs)));
    // Larger than the 256 pixels that sources() allows on either side, so it has to come back
    // scaled down.
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::black);
    write(u"big.png"_qs, pngImage(big));
    write(u"text.txt"_qs, "plain words\n");
    write(u"notes"_qs, "#!/bin/sh\necho not executable\n");
    write(u"one.exe"_qs, peFile({ IconGroup { {}, 1, { img(32, Red) } } }));
    write(u"three.dll"_qs, peFile(threeGroups()));
    write(u"plus.dll"_qs, peFile(threeGroups(), true));
    write(u"none.exe"_qs, peFile({}));
    write(u"lib.icl"_qs, neFile(threeGroups()));
    write(u"OLD.EXE"_qs, neFile({ IconGroup { {}, 1, { img(32, Red, 4) } } }));
    // Only the MZ signature is set. The offset at 0x3c that would lead to a newer header stays
    // zero, so this is a plain DOS program and no icon source.
    QByteArray dos(512, '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    write(u"dos.exe"_qs, dos);
    write(u"bad.ico"_qs, "\0\0\1\0\1\0 damaged");
    write(u"fake.ico"_qs, "not an icon");
    QByteArray elf(64, '\0');
    // The literal is split because a hex escape takes in as many hex digits as follow: in one
    // piece, the E of ELF would become part of the escape.
    elf.replace(0, 4,
                "\x7f"
                "ELF");
    write(u"elfprog"_qs, elf);
    write(u"bin/tool.exe"_qs, peFile({ IconGroup { {}, 1, { img(32, Blue) } } }));
    QVERIFY(makeExecutable(path(u"bin/tool.exe"_qs)));
    write(u"bin/xprog"_qs, "#!/bin/sh\nexit 0\n");
    QVERIFY(makeExecutable(path(u"bin/xprog"_qs)));
    // Executable but with no icon of its own name in the theme, unlike xprog, so it has to end at
    // the generic program icon.
    write(u"bin/plainprog"_qs, "echo no shebang\n");
    QVERIFY(makeExecutable(path(u"bin/plainprog"_qs)));
    write(u"entry.png"_qs, pngImage(markedImage(32, Blue)));

    // Icon themes: one with icons, one with none.
    const QString index = u"[Icon Theme]\nName=%1\nDirectories=32x32/apps\n\n"
                          u"[32x32/apps]\nSize=32\nType=Fixed\n"_qs;
    write(u"icons/full/index.theme"_qs, index.arg(u"full"_qs).toUtf8());
    write(u"icons/full/32x32/apps/xprog.png"_qs, pngImage(markedImage(32, Green)));
    write(u"icons/full/32x32/apps/fromtheme.png"_qs, pngImage(markedImage(32, Yellow)));
    write(u"icons/full/32x32/apps/application-x-executable.png"_qs,
          pngImage(markedImage(32, Gray)));
    // This theme names a folder that is never created, so no lookup in it can succeed.
    write(u"icons/bare/index.theme"_qs, index.arg(u"bare"_qs).toUtf8());
    // Themes are searched in the temporary folder alone, and the fallback theme is the empty one.
    // Otherwise icons installed on the machine could answer and change the expected colours.
    QIcon::setThemeSearchPaths({ path(u"icons"_qs) });
    QIcon::setFallbackSearchPaths({});
    QIcon::setFallbackThemeName(u"bare"_qs);
}

void TestExtractIcon::init()
{
    QIcon::setThemeName(u"full"_qs);
    // The bin folder becomes the whole PATH, so bare names such as xprog are found there and
    // nowhere else on the machine.
    qputenv("PATH", QFile::encodeName(path(u"bin"_qs)));
    // Desktop entries are looked up in the applications folder below these two. Neither folder
    // exists until a test writes an entry there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data"_qs)));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(path(u"sysdata"_qs)));
}

void TestExtractIcon::cleanup()
{
    qputenv("PATH", m_oldPath);
    // An entry left behind would still match xprog in the next row and change its icon.
    QDir(path(u"data"_qs)).removeRecursively();
    QDir(path(u"sysdata"_qs)).removeRecursively();
}

void TestExtractIcon::sources_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QColor>("colour");
    // Rows that expect no icon leave the colour out. The default QColor is invalid, which tells
    // sources() to skip the pixel check.
    const auto row
        = [](const char *tag, const QString &file, int index, Answer answer, QColor colour = {}) {
              QTest::newRow(tag) << file << index << answer << colour;
          };
    row("ico-0-takes-32", u"icon.ico"_qs, 0, Answer::Found, Red);
    row("ico-1", u"icon.ico"_qs, 1, Answer::NoIcon);
    row("png-0", u"pic.png"_qs, 0, Answer::Found, Green);
    row("png-1", u"pic.png"_qs, 1, Answer::NoIcon);
    row("large-png-scaled-down", u"big.png"_qs, 0, Answer::Found, Qt::black);
    row("svg-0", u"pic.svg"_qs, 0, Answer::Found, QColor(0, 0, 200));
    row("xpm-0", u"pic.xpm"_qs, 0, Answer::Found, Teal);
    row("bmp-0", u"pic.bmp"_qs, 0, Answer::Found, Teal);
    row("pe-one-group-0", u"one.exe"_qs, 0, Answer::Found, Red);
    row("pe-one-group-1", u"one.exe"_qs, 1, Answer::NoIcon);
    // The index is a position in table order and not a resource number: index 0 is MAINICON, index
    // 1 the group numbered 5 and index 2 the group numbered 9.
    row("pe-named-group-first", u"three.dll"_qs, 0, Answer::Found, Red);
    row("pe-group-1-takes-32", u"three.dll"_qs, 1, Answer::Found, Green);
    row("pe-group-2", u"three.dll"_qs, 2, Answer::Found, Blue);
    row("pe-past-groups", u"three.dll"_qs, 3, Answer::NoIcon);
    // The highest index that fits the quint16 parameter.
    row("pe-last-index", u"three.dll"_qs, 65535, Answer::NoIcon);
    row("pe32plus-group-2", u"plus.dll"_qs, 2, Answer::Found, Blue);
    row("pe-without-icons", u"none.exe"_qs, 0, Answer::NoIcon);
    row("ne-named-group-first", u"lib.icl"_qs, 0, Answer::Found, Red);
    row("ne-group-1-takes-32", u"lib.icl"_qs, 1, Answer::Found, Green);
    row("ne-group-2", u"lib.icl"_qs, 2, Answer::Found, Blue);
    row("ne-past-groups", u"lib.icl"_qs, 3, Answer::NoIcon);
    row("ne-exe", u"OLD.EXE"_qs, 0, Answer::Found, Red);
    row("dos-program", u"dos.exe"_qs, 0, Answer::NotASource);
    row("text-file", u"text.txt"_qs, 0, Answer::NotASource);
    row("script-without-execute-bit", u"notes"_qs, 0, Answer::NotASource);
    row("missing-file", u"nothing.exe"_qs, 0, Answer::NotASource);
    row("directory", u"bin"_qs, 0, Answer::NotASource);
    // The file has no execute bit and the theme has no icon called elfprog, so the ELF signature
    // alone must lead to the Gray generic icon.
    row("elf-program-0", u"elfprog"_qs, 0, Answer::Found, Gray);
    row("elf-program-1", u"elfprog"_qs, 1, Answer::NoIcon);
}

void TestExtractIcon::sources()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(Answer, answer);
    QFETCH(QColor, colour);
    const ExtractedIcon got = extractIcon(path(file), quint16(index)).orThrow();
    QCOMPARE(got.answer, answer);
    // The icon is filled exactly when the answer is Found; the other answers must leave it empty.
    QCOMPARE(got.icon.isEmpty(), answer != Answer::Found);
    if (colour.isValid())
        QCOMPARE(centre(got.icon), colour);
    if (answer == Answer::Found)
        QVERIFY(got.icon.image().width() <= 256 && got.icon.image().height() <= 256);
}

// A file that gives the error at index 0 must still answer NoIcon at index 1, since an icon file
// has a single index.
void TestExtractIcon::damagedSources_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("invalid"); // else no icon at that index
    QTest::newRow("ico-damaged-directory") << u"bad.ico"_qs << 0 << true;
    QTest::newRow("ico-suffix-not-an-icon") << u"fake.ico"_qs << 0 << true;
    QTest::newRow("ico-damaged-index-1") << u"bad.ico"_qs << 1 << false;
}

// An icon source whose icon cannot be read answers the invalid-icon error.
void TestExtractIcon::damagedSources()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(bool, invalid);
    const Result<ExtractedIcon> got = extractIcon(path(file), quint16(index));
    QCOMPARE(!got, invalid);
    if (invalid)
        QCOMPARE(got.error().message(), u"Icon image is not valid"_qs);
    else
        QCOMPARE(got->answer, Answer::NoIcon);
}

// init() has put bin on PATH, so the bare name must reach bin/tool.exe. An unknown name and an
// empty one are ordinary NotASource answers and not errors.
void TestExtractIcon::pathLookup()
{
    QCOMPARE(centre(extractIcon(u"tool.exe"_qs, 0).orThrow().icon), Blue);
    QCOMPARE(extractIcon(u"absent.exe"_qs, 0).orThrow().answer, Answer::NotASource);
    QCOMPARE(extractIcon(QString(), 0).orThrow().answer, Answer::NotASource);
}

void TestExtractIcon::programFromDesktopEntry_data()
{
    QTest::addColumn<QString>("entryFile"); // under data/ or sysdata/
    QTest::addColumn<QString>("body");
    QTest::addColumn<QColor>("colour");
    // The two-argument arg() fills both places in one pass, so a percent sign in the first path is
    // not taken for a place marker. The %U stays as it is and reaches the entry as a field code.
    QTest::newRow("exec-full-path-absolute-icon")
        << u"data/applications/x.desktop"_qs
        << u"Exec=%1 --new %U\nIcon=%2\n"_qs.arg(path(u"bin/xprog"_qs), path(u"entry.png"_qs))
        << Blue;
    // Found through three steps: the entry lies in a subfolder of the system folder, its Exec is a
    // bare name, and its Icon is a theme name.
    QTest::newRow("exec-name-on-path-theme-icon")
        << u"sysdata/applications/sub/x.desktop"_qs << u"Exec=xprog\nIcon=fromtheme\n"_qs << Yellow;
    // In this and the next two rows the entry must not decide the icon. The lookup goes on to the
    // theme icon named after the program, which is Green for xprog; Yellow would mean that the
    // entry was used.
    QTest::newRow("hidden-entry-ignored")
        << u"data/applications/x.desktop"_qs << u"Exec=xprog\nIcon=fromtheme\nHidden=true\n"_qs
        << Green;
    QTest::newRow("entry-of-another-program")
        << u"data/applications/x.desktop"_qs << u"Exec=plainprog\nIcon=fromtheme\n"_qs << Green;
    QTest::newRow("entry-icon-not-found")
        << u"data/applications/x.desktop"_qs << u"Exec=xprog\nIcon=nosuchicon\n"_qs << Green;
}

void TestExtractIcon::programFromDesktopEntry()
{
    QFETCH(QString, entryFile);
    QFETCH(QString, body);
    QFETCH(QColor, colour);
    writeDesktop(entryFile, body);
    const ExtractedIcon got = extractIcon(path(u"bin/xprog"_qs), 0).orThrow();
    QCOMPARE(got.answer, Answer::Found);
    QCOMPARE(centre(got.icon), colour);
    // A program has one icon, so index 1 answers NoIcon whatever the entry says.
    QCOMPARE(extractIcon(path(u"bin/xprog"_qs), 1).orThrow().answer, Answer::NoIcon);
}

void TestExtractIcon::programWithoutEntry_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QColor>("colour"); // invalid: our own icon
    QTest::newRow("theme-icon-of-name") << u"full"_qs << u"xprog"_qs << Green;
    QTest::newRow("generic-program-icon") << u"full"_qs << u"plainprog"_qs << Gray;
    QTest::newRow("no-theme-own-icon") << u"bare"_qs << u"xprog"_qs << QColor();
    QTest::newRow("no-theme-name-lookup") << u"bare"_qs << u"plainprog"_qs << QColor();
}

void TestExtractIcon::programWithoutEntry()
{
    QFETCH(QString, theme);
    QFETCH(QString, program);
    QFETCH(QColor, colour);
    // An entry that hides a system entry of the same id for the program.
    writeDesktop(u"data/applications/x.desktop"_qs, u"Exec=other\nIcon=fromtheme\n"_qs);
    // Shares its id, x.desktop, with the entry above in the user's folder, which takes precedence.
    // If this one were read all the same, the rows with the full theme would come out Yellow.
    writeDesktop(u"sysdata/applications/x.desktop"_qs,
                 u"Exec=%1\nIcon=fromtheme\n"_qs.arg(program));
    // Overrides the theme chosen by init(), which sets it back before the next row.
    QIcon::setThemeName(theme);
    const ExtractedIcon got = extractIcon(program, 0).orThrow();
    QCOMPARE(got.answer, Answer::Found);
    QCOMPARE(got.icon.image().size(), QSize(32, 32));
    if (colour.isValid()) {
        QCOMPARE(centre(got.icon), colour);
    } else {
        // The built-in icon has no colour to compare with, so it is told by its transparent corner
        // and by a centre that is not the Gray of the generic theme icon.
        QVERIFY(centre(got.icon) != Gray);
        QVERIFY(qAlpha(got.icon.image().pixel(0, 0)) == 0);
    }
}

void TestExtractIcon::desktopFile_data()
{
    QTest::addColumn<QString>("body"); // empty: not a desktop entry
    QTest::addColumn<int>("index");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QColor>("colour");
    // The rows follow the order of choice: Icon as a path, Icon as a theme name with or without a
    // suffix, the program named in Exec, and last the generic icon.
    QTest::newRow("absolute-icon")
        << u"Exec=xprog\nIcon=%1\n"_qs.arg(path(u"entry.png"_qs)) << 0 << Answer::Found << Blue;
    QTest::newRow("absolute-ico-icon")
        << u"Exec=xprog\nIcon=%1\n"_qs.arg(path(u"icon.ico"_qs)) << 0 << Answer::Found << Red;
    QTest::newRow("theme-icon") << u"Exec=xprog\nIcon=fromtheme\n"_qs << 0 << Answer::Found
                                << Yellow;
    QTest::newRow("theme-icon-with-suffix")
        << u"Exec=xprog\nIcon=fromtheme.png\n"_qs << 0 << Answer::Found << Yellow;
    QTest::newRow("no-icon-program-name") << u"Exec=xprog\n"_qs << 0 << Answer::Found << Green;
    QTest::newRow("no-icon-no-exec") << u"Comment=x\n"_qs << 0 << Answer::Found << Gray;
    QTest::newRow("index-1") << u"Exec=xprog\nIcon=fromtheme\n"_qs << 1 << Answer::NoIcon
                             << QColor();
    QTest::newRow("not-an-entry") << QString() << 0 << Answer::NotASource << QColor();
}

void TestExtractIcon::desktopFile()
{
    QFETCH(QString, body);
    QFETCH(int, index);
    QFETCH(Answer, answer);
    QFETCH(QColor, colour);
    // An empty body stands for a file with the .desktop suffix but no entry group, which must be
    // NotASource.
    if (body.isEmpty())
        write(u"app.desktop"_qs, "just text\n");
    else
        writeDesktop(u"app.desktop"_qs, body);
    const ExtractedIcon got = extractIcon(path(u"app.desktop"_qs), quint16(index)).orThrow();
    QCOMPARE(got.answer, answer);
    if (colour.isValid())
        QCOMPARE(centre(got.icon), colour);
}

void TestExtractIcon::damagedExecutables_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expect"); // found, none, notsource, invalid
    ExeLayout pe;
    // The layout receives the offsets of the tables inside the built file, so the pokes below hit
    // the intended fields. Each row starts again from a fresh copy of the good file.
    const QByteArray goodPe = peFile(threeGroups(), false, &pe);
    ExeLayout ne;
    const QByteArray goodNe = neFile(threeGroups(), &ne);
    QByteArray d;

    QTest::newRow("pe-truncated-in-headers") << goodPe.left(0x90) << u"notsource"_qs;
    QTest::newRow("pe-truncated-in-resources") << goodPe.left(0x210) << u"none"_qs;
    QTest::newRow("pe-truncated-in-icon-data") << goodPe.left(pe.firstIconData + 100) << u"none"_qs;
    d = goodPe;
    poke32(d, 0x3c, 0x7ffffff0);
    QTest::newRow("pe-header-offset-beyond-end") << d << u"notsource"_qs;
    d = goodPe;
    // The COFF header starts at 0x44, and its two-byte machine field comes before the section
    // count.
    poke16(d, 0x44 + 2, 0xffff);
    QTest::newRow("pe-huge-section-count") << d << u"notsource"_qs;
    d = goodPe;
    // A resource directory has a 16-byte header with the number of named entries at 12 and of
    // numbered entries at 14. Types are numbered, hence 14 here; the group row below raises the
    // named count at 12.
    poke16(d, pe.rootDirectory + 14, 0xffff);
    QTest::newRow("pe-huge-type-count") << d << u"none"_qs;
    d = goodPe;
    poke16(d, pe.groupDirectory + 12, 0xffff);
    QTest::newRow("pe-huge-group-count") << d << u"none"_qs;
    d = goodPe;
    // Past the 16-byte header and the first 8-byte entry, 4 more bytes lead to the offset field of
    // the second entry, at 28 in all. The top bit marks the target as a subdirectory, and the
    // other bits are the false offset.
    poke32(d, pe.rootDirectory + 16 + 4 + 8, 0x80000000u | 0x7ffffff0u);
    QTest::newRow("pe-group-directory-offset-bogus") << d << u"none"_qs;
    d = goodPe;
    // The count follows two 16-bit fields in the group data. The 65535 entries of 14 bytes each
    // would need 917,490 bytes. The group itself is still listed, so the answer is the
    // invalid-icon error and not NoIcon.
    poke16(d, pe.firstGroupData + 4, 0xffff);
    QTest::newRow("pe-group-entry-count-huge") << d << u"invalid"_qs;
    d = goodPe;
    // The data entries of the icons: leaf 0 is the first icon.
    for (int leaf = 0; leaf < 5; ++leaf)
        poke32(d, pe.firstDataEntry + leaf * 16 + 4, 0xfffffff0u);
    QTest::newRow("pe-icon-sizes-huge") << d << u"invalid"_qs;
    d = goodPe;
    // Each data entry takes 16 bytes, with the address at 0 and the size at 4. The loop before
    // this one spoiled the sizes, this one the addresses.
    for (int leaf = 0; leaf < 5; ++leaf)
        poke32(d, pe.firstDataEntry + leaf * 16, 0x7ffffff0u);
    QTest::newRow("pe-icon-addresses-bogus") << d << u"invalid"_qs;
    d = goodPe;
    // Replaces 40 bytes, the length of a bitmap info header, by as many others, so all later
    // offsets stay right and only the image is damaged.
    d.replace(pe.firstIconData, 40, QByteArray(40, '\xff'));
    QTest::newRow("pe-first-icon-image-garbage") << d << u"invalid"_qs;

    // The cut leaves the signature at 0x40 in place, so the file still counts as an NE source, but
    // one without icons.
    QTest::newRow("ne-truncated-in-header") << goodNe.left(0x50) << u"none"_qs;
    QTest::newRow("ne-truncated-in-table") << goodNe.left(ne.rootDirectory + 20) << u"none"_qs;
    d = goodNe;
    // The table opens with the shift by which its 16-bit resource offsets are scaled; 40 would
    // move even an offset of 1 to 2 to the power of 40.
    poke16(d, ne.rootDirectory, 40);
    QTest::newRow("ne-huge-shift") << d << u"none"_qs;
    d = goodNe;
    // Behind the two-byte shift comes the first type record, whose count follows its two-byte type
    // number.
    poke16(d, ne.rootDirectory + 2 + 2, 0xffff);
    QTest::newRow("ne-huge-count") << d << u"none"_qs;
    d = goodNe;
    // The header at 0x40 keeps the table's offset at 0x24, counted from the header itself, so this
    // value points to 0x10030 in the file.
    poke16(d, 0x40 + 0x24, 0xfff0);
    QTest::newRow("ne-table-offset-bogus") << d << u"none"_qs;
    d = goodNe;
    poke16(d, ne.firstGroupData + 4, 0xffff);
    QTest::newRow("ne-group-entry-count-huge") << d << u"invalid"_qs;
    QTest::newRow("ne-truncated-in-icon-data") << goodNe.left(ne.firstIconData + 100) << u"none"_qs;
    d = goodNe;
    d.replace(ne.firstIconData, 40, QByteArray(40, '\xff'));
    QTest::newRow("ne-first-icon-image-garbage") << d << u"invalid"_qs;
}

void TestExtractIcon::damagedExecutables()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expect);
    write(u"damaged.exe"_qs, data);
    // Keeps this value when an error comes back, so a row that expects none or notsource also
    // fails on an unexpected error.
    Answer answer = Answer::Found;
    const Result<ExtractedIcon> got = extractIcon(path(u"damaged.exe"_qs), 0);
    const bool invalid = !got;
    if (got)
        answer = got->answer;
    else
        QCOMPARE(got.error().message(), u"Icon image is not valid"_qs);
    if (expect == u"invalid")
        QVERIFY(invalid);
    else if (expect == u"none")
        QCOMPARE(answer, Answer::NoIcon);
    else if (expect == u"notsource")
        QCOMPARE(answer, Answer::NotASource);
    QVERIFY(invalid == (expect == u"invalid"));
}

void TestExtractIcon::truncationSweep()
{
    // Every truncation and every damaged word in the headers is read safely;
    // a truncated file only ever yields the images it holds.
    const QByteArray pe = peFile(threeGroups());
    const QByteArray ne = neFile(threeGroups());
    for (const QByteArray &file : { pe, ne }) {
        const char *format = &file == &pe ? "PE" : "NE";
        const BufferSource whole(file);
        const auto resources = winres::readIconResources(whole);
        QVERIFY(resources);
        // The undamaged file has to pass first; if the parser refused everything, the sweeps below
        // would succeed without testing anything.
        QCOMPARE(resources->groups.size(), 3);
        const QList<QColor> best { Red, Green, Blue };
        for (qsizetype i = 0; i < 3; ++i) {
            const std::optional<QImage> image
                = winres::groupIcon(whole, *resources, i, 32).orThrow();
            QVERIFY(image);
            QCOMPARE(image->size(), QSize(32, 32));
            QCOMPARE(centre(Icon(*image)), best[i]);
        }
        QCOMPARE(extractAllGroups(file, true), QString());
        // Tries each length up to 0x400, where the headers are, then every 61st. The odd step
        // makes the later cuts fall at changing alignments.
        for (qsizetype cut = 0; cut < file.size(); cut += cut < 0x400 ? 1 : 61) {
            const QString broken = extractAllGroups(QByteArrayView(file).first(cut), true);
            QVERIFY2(
                broken.isEmpty(),
                qPrintable(u"%1 cut at %2: %3"_qs.arg(QLatin1String(format)).arg(cut).arg(broken)));
        }
        for (qsizetype at = 0; at < std::min<qsizetype>(file.size(), 0x400); at += 2) {
            QByteArray d = file;
            poke16(d, at, 0xffff);
            // A changed word may alter the size or pixels of an image that is still readable, so
            // unknown images are allowed here. The checks on ranges, null images and the last
            // group still apply.
            const QString broken = extractAllGroups(d, false);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(
                         u"%1 0xffff at %2: %3"_qs.arg(QLatin1String(format)).arg(at).arg(broken)));
        }
    }
}

namespace {

// A buffer that counts the bytes the parser asks of it.
class CountingSource : public BufferSource
{
public:
    using BufferSource::BufferSource;
    // Mutable because readRaw() is const.
    mutable qint64 bytesRead = 0;

protected:
    bool readRaw(qint64 offset, qint64 length, char *out) const override
    {
        // Counted before the read, so requests that fail add to the total as well.
        bytesRead += length;
        return BufferSource::readRaw(offset, length, out);
    }
};

} // namespace

void TestExtractIcon::repeatedFoldersReadOnce_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("groups");
    QTest::newRow("group-folder-names-itself-16000-times") << selfReferencingPe(16000) << 0;
    QTest::newRow("group-folder-names-itself-65535-times") << selfReferencingPe(65535) << 0;
    // A group that names its one large image 2,000 times reads that image once.
    IconGroup repeated { {}, 1, { img(256, Red) } };
    // The 1,999 tiny images are there to give the group its 2,000 entries without making the file
    // much larger. Reading the 256 pixel image for each entry would take over 500 MB and break the
    // limit.
    for (int i = 1; i < 2000; ++i)
        repeated.images << img(1, Red);
    QByteArray manyTimes = peFile({ repeated });
    ExeLayout layout;
    // Built a second time from the same input just to learn the offsets.
    peFile({ repeated }, false, &layout);
    // The group data has a 6-byte header and 14-byte entries with the image number at 12. The last
    // entry, i = 1999, is thus changed at 28004. Afterwards all entries name image 1, the large
    // one.
    for (int i = 0; i < 2000; ++i)
        poke16(manyTimes, layout.firstGroupData + 6 + i * 14 + 12, 1);
    QTest::newRow("group-names-one-image-2000-times") << manyTimes << 1;
}

void TestExtractIcon::repeatedFoldersReadOnce()
{
    QFETCH(QByteArray, file);
    QFETCH(int, groups);
    const CountingSource source(file);
    const auto resources = winres::readIconResources(source);
    QVERIFY(resources);
    QCOMPARE(resources->groups.size(), groups);
    // Includes the index past the last group, so files without groups also go through groupIcon()
    // once. The results do not matter here, only the bytes counted.
    for (int i = 0; i <= groups; ++i) {
        (void)winres::groupIcon(source, *resources, i, 32);
    }
    // Linear in the file's size: no part of it is read over and over.
    QVERIFY2(
        source.bytesRead <= 2 * file.size(),
        qPrintable(u"%1 bytes read of a %2-byte file"_qs.arg(source.bytesRead).arg(file.size())));
}

void TestExtractIcon::fileSourceReadsLikeBuffer()
{
    // Reads that start, end and straddle the edges of the read window, some
    // larger than it, and some past the end.
    QByteArray data(300 * 1024 + 7, Qt::Uninitialized);
    // Neighbouring bytes differ by 221 or 222 modulo 256, so a read that is off by one byte cannot
    // match.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) >> 3);
    write(u"large.bin"_qs, data);
    QFile file(path(u"large.bin"_qs));
    // Unbuffered turns off QFile's own buffer, so the reads of FileSource go straight to the file.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const FileSource fromFile(file);
    const BufferSource fromBuffer(data);
    QCOMPARE(fromFile.size(), data.size());
    // Has to equal the window size of FileSource, or the offsets below no longer fall on its
    // edges.
    const qint64 window = 64 * 1024;
    const QList<std::pair<qint64, qint64>> reads {
        { 0, 4 },
        { window - 2, 4 },
        { window, 1 },
        { 4095, 2 },
        { 10, window },
        { 5, 100000 },
        { data.size() - 4, 4 },
        { data.size() - 3, 4 },
        { data.size(), 0 },
        { data.size(), 1 },
        { -1, 2 },
        { 3 * window - 1, 3 },
        { 12, 3 },
    };
    // One FileSource serves all reads, so the order counts: the last pair goes back to offset 12
    // after a read near 196607. Reads before the start or past the end must give the same result
    // from both sources.
    for (const auto &[offset, length] : reads) {
        QCOMPARE(fromFile.read(offset, length), fromBuffer.read(offset, length));
        QCOMPARE(fromFile.u32(offset), fromBuffer.u32(offset));
    }
}

QTEST_MAIN(TestExtractIcon)
#include "tst_extracticon.moc"
