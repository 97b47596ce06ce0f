// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/icontheme.h"

#include <QTest>

using namespace quorv;

// Checks how an icon theme is found in desktop settings and which theme is used in the end.
// iconThemeSetting takes the text of one settings file and gives the theme name, or an empty
// string when there is none. chooseIconTheme takes the current theme, a list of such names and a
// test for installed themes. Both are fed from data rows alone, so the results do not depend on
// the themes or settings of the machine.
class TestIconTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void setting_data();
    void setting();
    void choice_data();
    void choice();
};

void TestIconTheme::setting_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("theme");

    // Blanks around the equals sign are not part of the key or the value.
    QTest::newRow("gtk3-settings") << QByteArray("[Settings]\ngtk-theme-name=Adwaita-dark\n"
                                                 "gtk-icon-theme-name = Papirus\n")
                                   << u"Papirus"_qs;
    // The key counts without a section before it, and the quotes are dropped from the value.
    QTest::newRow("gtkrc-2-quoted")
        << QByteArray("gtk-icon-theme-name=\"elementary\"\n") << u"elementary"_qs;
    QTest::newRow("qt6ct") << QByteArray("[Appearance]\nicon_theme=breeze-dark\nstyle=Fusion\n")
                           << u"breeze-dark"_qs;
    // The plain key Theme counts only inside [Icons]; the one under [General] stands first to
    // catch a search that ignores sections.
    QTest::newRow("kdeglobals-icons-section")
        << QByteArray("[General]\nTheme=not-icons\n[Icons]\nTheme=Oxygen\n") << u"Oxygen"_qs;
    QTest::newRow("theme-outside-icons-section")
        << QByteArray("[General]\nTheme=not-icons\n") << QString();
    QTest::newRow("empty-value") << QByteArray("gtk-icon-theme-name=\n") << QString();
    // The carriage return must not end up in the name, or it would match no installed theme.
    QTest::newRow("crlf-lines") << QByteArray("[Settings]\r\ngtk-icon-theme-name=Mint-Y\r\n")
                                << u"Mint-Y"_qs;
    QTest::newRow("no-setting") << QByteArray("[Settings]\ngtk-font-name=Sans 10\n") << QString();
}

void TestIconTheme::setting()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, theme);
    QCOMPARE(iconThemeSetting(contents), theme);
}

// The order the rows fix is: the current theme if installed, then the settings in their order,
// then Adwaita, then breeze. A current theme of hicolor counts as none, even though it is
// installed.
void TestIconTheme::choice_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");

    const QStringList all { u"hicolor"_qs, u"Adwaita"_qs, u"breeze"_qs, u"Papirus"_qs };
    QTest::newRow("desktop-theme-kept")
        << u"Papirus"_qs << QStringList { u"breeze"_qs } << all << u"Papirus"_qs;
    QTest::newRow("no-desktop-user-setting-first")
        << u"hicolor"_qs << QStringList { u"Papirus"_qs } << all << u"Papirus"_qs;
    QTest::newRow("no-desktop-no-setting-adwaita")
        << u"hicolor"_qs << QStringList() << all << u"Adwaita"_qs;
    QTest::newRow("empty-theme-name-adwaita") << QString() << QStringList() << all << u"Adwaita"_qs;
    // An uninstalled setting does not end the search: Missing is passed over and breeze, next in
    // the list, wins before Adwaita.
    QTest::newRow("setting-not-installed-skipped")
        << u"hicolor"_qs << QStringList { u"Missing"_qs, u"breeze"_qs } << all << u"breeze"_qs;
    QTest::newRow("breeze-without-adwaita")
        << u"hicolor"_qs << QStringList() << QStringList { u"hicolor"_qs, u"breeze"_qs }
        << u"breeze"_qs;
    QTest::newRow("desktop-theme-not-installed")
        << u"Gone"_qs << QStringList() << QStringList { u"hicolor"_qs, u"breeze"_qs }
        << u"breeze"_qs;
    QTest::newRow("only-hicolor") << QString() << QStringList() << QStringList { u"hicolor"_qs }
                                  << u"hicolor"_qs;
    // With no candidate installed the current name is returned as it came.
    QTest::newRow("nothing-installed-unchanged")
        << u"hicolor"_qs << QStringList { u"Papirus"_qs } << QStringList() << u"hicolor"_qs;
}

void TestIconTheme::choice()
{
    QFETCH(QString, current);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QCOMPARE(chooseIconTheme(current, settings,
                             [&](const QString &theme) { return installed.contains(theme); }),
             chosen);
}

// No application object is created, so both functions have to work without one.
QTEST_APPLESS_MAIN(TestIconTheme)
#include "tst_icontheme.moc"
