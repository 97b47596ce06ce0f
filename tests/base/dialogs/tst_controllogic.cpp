// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/barmodel.h"
#include "base/dialogs/controllogic.h"

#include <QTest>

using namespace quorv;

using Effects = std::vector<ControlEffect>;
using Kind = ControlEffect::Kind;
// Qt Test carries column values in QVariant, so these types have to be known to the meta-type
// system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Effects)
Q_DECLARE_METATYPE(quorv::BarState)
Q_DECLARE_METATYPE(quorv::BarOptions)

namespace {

// Sets the five fields that applyOptions() compares; the others keep their defaults.
BarState barState(bool onLeft, bool onTop, bool hints, const QString &iconDir, bool changed)
{
    BarState state;
    state.BarOnLeft = onLeft;
    state.KeepOnTop = onTop;
    state.ShowHints = hints;
    state.IconDir = iconDir;
    state.SettingsChanged = changed;
    return state;
}

// Ends in a slash, the form in which a directory is stored, so rows that pass it back unchanged
// cause no directory change.
const QString Icons = QStringLiteral("/home/u/icons/");

} // namespace

// Checks the decisions behind the Control panel as plain functions, without a window: what
// accepted options do to the bar's state, how an icon directory is stored, what a command line
// runs, and where the editor is placed. Each slot is driven by its table of rows. The functions
// return effects, requests or positions as values, so the tests can compare them without anything
// being moved or started.
class TestControlLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void applyOptions_data();
    void applyOptions();
    void storedIconDir_data();
    void storedIconDir();
    void runRequest_data();
    void runRequest();
    void editorPlace_data();
    void editorPlace();
};

// Each row gives the state before, the options accepted, and the state and effects expected after.
// Effects come in a fixed order: side, keep on top, hints, directory warning. The hint effect is
// there in every row, even when nothing changed, while the others appear only when their option
// differs from the state.
void TestControlLogic::applyOptions_data()
{
    QTest::addColumn<BarState>("before");
    QTest::addColumn<BarOptions>("options");
    QTest::addColumn<BarState>("after");
    QTest::addColumn<Effects>("effects");

    const ControlEffect hintsOn { Kind::HintDisplay, true };
    const ControlEffect hintsOff { Kind::HintDisplay, false };
    const ControlEffect warning { Kind::IconDirWarning, false };

    QTest::newRow("unchanged-leaves-flag-clear")
        << barState(true, false, true, Icons, false)
        << BarOptions { .BarOnLeft = true, .KeepOnTop = false, .ShowHints = true, .IconDir = Icons }
        << barState(true, false, true, Icons, false) << Effects { hintsOn };
    // Accepting unchanged options does not clear a flag that an earlier change had set, or that
    // change would go unsaved.
    QTest::newRow("unchanged-leaves-flag-set")
        << barState(false, true, false, Icons, true)
        << BarOptions { .BarOnLeft = false,
                        .KeepOnTop = true,
                        .ShowHints = false,
                        .IconDir = Icons }
        << barState(false, true, false, Icons, true) << Effects { hintsOff };
    // The effect carries the new BarOnLeft, so false means a move to the right side.
    QTest::newRow("left-to-right") << barState(true, false, true, Icons, false)
                                   << BarOptions { .BarOnLeft = false,
                                                   .KeepOnTop = false,
                                                   .ShowHints = true,
                                                   .IconDir = Icons }
                                   << barState(false, false, true, Icons, true)
                                   << Effects { { Kind::MoveToSide, false }, hintsOn };
    QTest::newRow("right-to-left")
        << barState(false, false, true, Icons, false)
        << BarOptions { .BarOnLeft = true, .KeepOnTop = false, .ShowHints = true, .IconDir = Icons }
        << barState(true, false, true, Icons, true)
        << Effects { { Kind::MoveToSide, true }, hintsOn };
    QTest::newRow("keep-on-top-on")
        << barState(true, false, true, Icons, false)
        << BarOptions { .BarOnLeft = true, .KeepOnTop = true, .ShowHints = true, .IconDir = Icons }
        << barState(true, true, true, Icons, true)
        << Effects { { Kind::KeepOnTop, true }, hintsOn };
    QTest::newRow("keep-on-top-off")
        << barState(true, true, true, Icons, false)
        << BarOptions { .BarOnLeft = true, .KeepOnTop = false, .ShowHints = true, .IconDir = Icons }
        << barState(true, false, true, Icons, true)
        << Effects { { Kind::KeepOnTop, false }, hintsOn };
    QTest::newRow("hints-off") << barState(true, false, true, Icons, false)
                               << BarOptions { .BarOnLeft = true,
                                               .KeepOnTop = false,
                                               .ShowHints = false,
                                               .IconDir = Icons }
                               << barState(true, false, false, Icons, true) << Effects { hintsOff };
    QTest::newRow("hints-on") << barState(true, false, false, Icons, false)
                              << BarOptions { .BarOnLeft = true,
                                              .KeepOnTop = false,
                                              .ShowHints = true,
                                              .IconDir = Icons }
                              << barState(true, false, true, Icons, true) << Effects { hintsOn };
    // The directory is stored with its slash, and because it differs from the one before, the
    // warning follows the hint effect.
    QTest::newRow("icon-dir-gets-slash")
        << barState(true, false, true, Icons, false)
        << BarOptions { .BarOnLeft = true,
                        .KeepOnTop = false,
                        .ShowHints = true,
                        .IconDir = QStringLiteral("/opt/icons") }
        << barState(true, false, true, QStringLiteral("/opt/icons/"), true)
        << Effects { hintsOn, warning };
    QTest::newRow("icon-dir-with-slash-stored-as-typed")
        << barState(true, false, true, Icons, false)
        << BarOptions { .BarOnLeft = true,
                        .KeepOnTop = false,
                        .ShowHints = true,
                        .IconDir = QStringLiteral("/opt/icons/") }
        << barState(true, false, true, QStringLiteral("/opt/icons/"), true)
        << Effects { hintsOn, warning };
    // An emptied field gets the slash like any other text and so becomes the root directory.
    QTest::newRow("icon-dir-emptied")
        << barState(true, false, true, Icons, false)
        << BarOptions { .BarOnLeft = true,
                        .KeepOnTop = false,
                        .ShowHints = true,
                        .IconDir = QString() }
        << barState(true, false, true, QStringLiteral("/"), true) << Effects { hintsOn, warning };
    // Only one letter's case differs, which on a case-sensitive file system is another folder, so
    // it counts as a change.
    QTest::newRow("icon-dir-letter-case-counts")
        << barState(true, false, true, Icons, false)
        << BarOptions { .BarOnLeft = true,
                        .KeepOnTop = false,
                        .ShowHints = true,
                        .IconDir = QStringLiteral("/home/u/Icons/") }
        << barState(true, false, true, QStringLiteral("/home/u/Icons/"), true)
        << Effects { hintsOn, warning };
    // A stored directory without its slash (80 characters) that the user left
    // alone is no change.
    const QString full80 = QString(80, QLatin1Char('d'));
    // Adding the slash gives 81 characters and the cut to 80 takes it off again, so the directory
    // comes out as it was: no warning, and the flag stays clear.
    QTest::newRow("icon-dir-80-untouched")
        << barState(true, false, true, full80, false)
        << BarOptions { .BarOnLeft = true,
                        .KeepOnTop = false,
                        .ShowHints = true,
                        .IconDir = full80 }
        << barState(true, false, true, full80, false) << Effects { hintsOn };
    // All four options change at once, which pins down the order of the whole list.
    QTest::newRow("everything-in-order")
        << barState(true, false, true, Icons, false)
        << BarOptions { .BarOnLeft = false,
                        .KeepOnTop = true,
                        .ShowHints = false,
                        .IconDir = QStringLiteral("/opt") }
        << barState(false, true, false, QStringLiteral("/opt/"), true)
        << Effects { { Kind::MoveToSide, false }, { Kind::KeepOnTop, true }, hintsOff, warning };
}

void TestControlLogic::applyOptions()
{
    QFETCH(BarState, before);
    QFETCH(BarOptions, options);
    QFETCH(BarState, after);
    QFETCH(Effects, effects);

    BarState state = before;
    // Changes state in place and returns what the caller still has to carry out, so both are
    // compared.
    const Effects got = applyControlOptions(state, options);
    QCOMPARE(state.BarOnLeft, after.BarOnLeft);
    QCOMPARE(state.KeepOnTop, after.KeepOnTop);
    QCOMPARE(state.ShowHints, after.ShowHints);
    QCOMPARE(state.IconDir, after.IconDir);
    QCOMPARE(state.SettingsChanged, after.SettingsChanged);
    // Has to come before the loop: QCOMPARE returns on a mismatch, and otherwise effects[i] could
    // be read past its end.
    QCOMPARE(got.size(), effects.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Compared as int, so that a mismatch prints numbers.
        QCOMPARE(int(got[i].kind), int(effects[i].kind));
        QCOMPARE(got[i].on, effects[i].on);
    }
}

void TestControlLogic::storedIconDir_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("slash-appended") << u"/opt/icons"_qs << u"/opt/icons/"_qs;
    QTest::newRow("slash-kept") << u"/opt/icons/"_qs << u"/opt/icons/"_qs;
    QTest::newRow("empty-is-root") << QString() << u"/"_qs;
    // The limit is 80 characters and the slash is added before the cut: 79 + 1 just fits.
    QTest::newRow("79-gets-slash")
        << QString(79, QLatin1Char('a')) << QString(79, QLatin1Char('a')) + QLatin1Char('/');
    // 80 + 1 is one too many, so the cut removes the slash and the directory is stored without
    // one.
    QTest::newRow("80-slash-falls-off")
        << QString(80, QLatin1Char('a')) << QString(80, QLatin1Char('a'));
    QTest::newRow("longer-cut") << QString(90, QLatin1Char('a')) << QString(80, QLatin1Char('a'));
}

void TestControlLogic::storedIconDir()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The qualifier is needed: inside the class the plain name finds the test slot, which hides
    // the free function. The same goes for editorPlace.
    QCOMPARE(quorv::storedIconDir(typed), stored);
}

void TestControlLogic::runRequest_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("directory");

    QTest::newRow("empty-runs-nothing")
        << QString() << false << QString() << QString() << QString();
    QTest::newRow("program-with-directory")
        << u"/usr/bin/xcalc"_qs << true << u"xcalc"_qs << QString() << u"/usr/bin/"_qs;
    // The directory is taken from the program alone. Splitting the whole line at its last slash
    // would give /usr/bin/vi /tmp/ instead.
    QTest::newRow("directory-of-the-program-not-of-the-parameters")
        << u"/usr/bin/vi /tmp/readme.txt"_qs << true << u"vi"_qs << u"/tmp/readme.txt"_qs
        << u"/usr/bin/"_qs;
    // A bare name gives an empty directory, not the current one spelt out.
    QTest::newRow("bare-program") << u"xterm -e top"_qs << true << u"xterm"_qs << u"-e top"_qs
                                  << QString();
    // The leading blank ends the program before it starts: the path becomes the parameters. It is
    // still a request, unlike the empty line.
    QTest::newRow("leading-blank-empty-program")
        << u" /usr/bin/xcalc"_qs << true << QString() << u"/usr/bin/xcalc"_qs << QString();
    QTest::newRow("relative-directory")
        << u"bin/tool"_qs << true << u"tool"_qs << QString() << u"bin/"_qs;
    // The directory part is 1 + 85 + 1 = 87 characters. Cut to 80 it is the first slash and 79
    // letters, so its closing slash is lost.
    const QString deep = u"/"_qs + QString(85, QLatin1Char('d')) + u"/x"_qs;
    QTest::newRow("directory-cut-to-80") << deep << true << u"x"_qs << QString() << deep.left(80);
}

void TestControlLogic::runRequest()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, runs);
    QFETCH(QString, program);
    QFETCH(QString, parameters);
    QFETCH(QString, directory);

    const std::optional<RunRequest> run = runRequestFor(commandLine);
    QCOMPARE(run.has_value(), runs);
    // Rows that run nothing end here; the fields below may be read only when there is a request.
    if (!run)
        return;
    QCOMPARE(run->program, program);
    QCOMPARE(run->parameters, parameters);
    QCOMPARE(run->directory, directory);
    // The name to display is the program without its directory, not the command line.
    QCOMPARE(run->displayName, program);
}

void TestControlLogic::editorPlace_data()
{
    QTest::addColumn<QPoint>("panel");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QPoint>("place");

    const QRect screen(0, 0, 1024, 768);
    // Covers x 1 to 52. The editor keeps 8 pixels clear of the bar, so its leftmost place is 53 +
    // 8 = 61, one more than the panel's 60.
    const QRect leftBar(1, 1, 52, 767);
    // Begins at x 971, so the editor's frame may reach up to 971 - 8 = 963.
    const QRect rightBar(971, 1, 52, 767);
    // The Control panel's places on a 1024-pixel screen: 60, 138 and 574, 138.
    QTest::newRow("left-bar-panel-place-fits")
        << QPoint(60, 138) << QSize(438, 300) << screen << leftBar << QPoint(61, 138);
    // At 574 a frame 438 wide would end at 1012, over the bar. It moves left to 963 - 438 = 525.
    QTest::newRow("right-bar-moved-off-the-bar")
        << QPoint(574, 138) << QSize(438, 300) << screen << rightBar << QPoint(525, 138);
    // From 138 down, 700 pixels do not fit in 768, so the frame moves up to 768 - 700 = 68.
    QTest::newRow("taller-than-the-room-below")
        << QPoint(60, 138) << QSize(438, 700) << screen << leftBar << QPoint(61, 68);
    // 768 - 900 would be -132; the top edge wins, so that the title stays on the screen and the
    // bottom runs off.
    QTest::newRow("taller-than-the-work-area")
        << QPoint(60, 138) << QSize(438, 900) << screen << leftBar << QPoint(61, 0);
    // Wider than the room: clear of the bar, off the far edge.
    QTest::newRow("left-bar-too-wide")
        << QPoint(60, 138) << QSize(1000, 300) << screen << leftBar << QPoint(61, 138);
    // 963 - 1000 = -37: the left edge leaves the screen rather than the frame covering the bar.
    QTest::newRow("right-bar-too-wide")
        << QPoint(574, 138) << QSize(1000, 300) << screen << rightBar << QPoint(-37, 138);
    // A work area that a panel at the top leaves, the bar's reservation in it.
    QTest::newRow("work-area-below-a-top-panel")
        << QPoint(60, 10) << QSize(438, 300) << QRect(53, 30, 971, 738) << QRect(1, 31, 52, 737)
        << QPoint(61, 30);
}

// The place is the frame's top left corner, starting from the panel's place and changed only as
// far as the bar and the work area demand.
void TestControlLogic::editorPlace()
{
    QFETCH(QPoint, panel);
    QFETCH(QSize, frame);
    QFETCH(QRect, workArea);
    QFETCH(QRect, bar);
    QFETCH(QPoint, place);
    QCOMPARE(quorv::editorPlace(panel, frame, workArea, bar), place);
}

QTEST_APPLESS_MAIN(TestControlLogic)
#include "tst_controllogic.moc"
