// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helpbook.h"
#include "gui/help/helpwindow.h"
#include "support/formparts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace quorv;

// Tests the help book by itself first: requests, keywords and page texts are looked up without a
// window. Then the help window is opened on the same book and driven through its controls, and the
// table of requests that tests the book also tests the window. The cases share the book, which is
// read once, and the one window that HelpWindow::current() knows. That window can outlive the case
// that opened it, so it is deleted after each case.
Q_DECLARE_METATYPE(quorv::HelpRequest)

namespace {

// A page that cannot be opened gives an empty string and no error, so callers must check for it
// themselves.
QString pageText(const HelpTopic &topic)
{
    QFile file(u":/help/"_qs + topic.file);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Keeps the order of the topics, so comparing the result also checks the order in which the book
// found them.
QStringList ids(const QList<const HelpTopic *> &topics)
{
    QStringList result;
    for (const HelpTopic *topic : topics)
        result << topic->id;
    return result;
}

// The help window's controls, found by their object names as the end-to-end
// tests and assistive tools find them.
QListWidget *contentsList(const HelpWindow *window)
{
    return test::part<QListWidget>(*window, u"lstContents");
}

QLineEdit *searchEdit(const HelpWindow *window)
{
    return test::part<QLineEdit>(*window, u"edtSearch");
}

QListWidget *keywordList(const HelpWindow *window)
{
    return test::part<QListWidget>(*window, u"lstKeywords");
}

QListWidget *foundList(const HelpWindow *window)
{
    return test::part<QListWidget>(*window, u"lstFound");
}

QTextBrowser *browser(const HelpWindow *window)
{
    return test::part<QTextBrowser>(*window, u"txtTopic");
}

// The program's book, read once for all the cases.
const HelpBook &book()
{
    // Built at the first call, when QTEST_MAIN has already made the application, and kept until
    // the process ends.
    static const HelpBook programBook = HelpBook::programBook();
    return programBook;
}

void closeHelpWindow()
{
    // Deletes at once where close() would only post a deferred delete, which could leave the
    // window current in the next case. There may be no window: a case may open none, or its dialog
    // may have taken the window with it.
    if (HelpWindow *window = HelpWindow::current())
        delete window;
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void requestsFindTheirTopic_data();
    void requestsFindTheirTopic();
    void everyPageIsWrittenAndLinked();
    void pagesSayWhatTheProgramDoes_data();
    void pagesSayWhatTheProgramDoes();
    void keywordsFindTopics_data();
    void keywordsFindTopics();
    void windowShowsRequestedTopic_data();
    void windowShowsRequestedTopic();
    void searchFindsTopicByKeyword();
    void contentsListOpensTopics();
    void searchTabTakesTypingAndEscapeCloses();
    void belongsToTheModalWindowThatAsked();
    void desktopOpensTheWindow();
};

// QTest calls this after each data row too, so every row of windowShowsRequestedTopic opens a new
// window.
void TestHelpWindow::cleanup()
{
    closeHelpWindow();
}

void TestHelpWindow::requestsFindTheirTopic_data()
{
    QTest::addColumn<HelpRequest>("request");
    QTest::addColumn<QString>("topic");
    QTest::newRow("bar-10") << HelpRequest::forContext(10) << u"The_Bar"_qs;
    QTest::newRow("properties-20") << HelpRequest::forContext(20) << u"Properties_Dialog"_qs;
    QTest::newRow("control-panel-30") << HelpRequest::forContext(30) << u"Control_Panel"_qs;
    QTest::newRow("contents") << HelpRequest::forTopic(u"Contents"_qs) << u"Contents"_qs;
    QTest::newRow("text-editor") << HelpRequest::forTopic(u"The_Text_Editor"_qs)
                                 << u"The_Text_Editor"_qs;
    QTest::newRow("context-string-any-case")
        << HelpRequest::forTopic(u"the_text_EDITOR"_qs) << u"The_Text_Editor"_qs;
    // A request that matches nothing is no error: an unknown number, 0 and an unknown string all
    // end at Contents.
    QTest::newRow("unknown-context-gives-contents")
        << HelpRequest::forContext(99) << u"Contents"_qs;
    QTest::newRow("context-0-gives-contents") << HelpRequest::forContext(0) << u"Contents"_qs;
    QTest::newRow("unknown-string-gives-contents")
        << HelpRequest::forTopic(u"Nope"_qs) << u"Contents"_qs;
    QTest::newRow("search-starts-at-contents") << HelpRequest::search() << u"Contents"_qs;
}

void TestHelpWindow::requestsFindTheirTopic()
{
    QFETCH(HelpRequest, request);
    QFETCH(QString, topic);
    QCOMPARE(book().topicFor(request).id, topic);
}

void TestHelpWindow::everyPageIsWrittenAndLinked()
{
    // Captures what stands between the quotes: href="editor.html" gives editor.html, which is
    // looked up as qrc:/help/editor.html. Every href is taken as relative to the help folder, so a
    // link that leads out of the book would be looked up there as well.
    static const QRegularExpression link(uR"re(href="([^"]+)")re"_qs);
    for (const HelpTopic &topic : book().topics()) {
        const QString html = pageText(topic);
        // The size counts the tags too. A page missing from the resources reads as empty and fails
        // here, with its file name as the message.
        QVERIFY2(html.size() > 900, qPrintable(topic.file));
        QVERIFY2(html.contains(u"<title>"_qs), qPrintable(topic.file));
        QVERIFY2(!topic.keywords.isEmpty(), qPrintable(topic.id));
        for (const QRegularExpressionMatch &m : link.globalMatch(html)) {
            const QString target = u"qrc:/help/"_qs + m.captured(1);
            QVERIFY2(book().topicForUrl(target), qPrintable(topic.file + u" -> "_qs + target));
        }
    }
}

// What the editor's pages say of behaviour that they once told wrongly.
void TestHelpWindow::pagesSayWhatTheProgramDoes_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("stands");
    const QString find = u"Find_and_Replace"_qs;
    const QString editor = u"The_Text_Editor"_qs;
    // A row with false names wording that must not be on the page. The row after it holds the
    // wording that must stand in its place.
    QTest::newRow("replace-all-not-whole-text")
        << find << u"replaces every occurrence in the text"_qs << false;
    QTest::newRow("replace-all-from-selection")
        << find << u"Replace All works from the selection onward in the search direction"_qs
        << true;
    QTest::newRow("f3-not-last-search") << find << u"the text last searched for"_qs << false;
    QTest::newRow("f3-find-dialog-text")
        << find << u"Searches again for the text in the Find dialog, with that dialog's options"_qs
        << true;
    QTest::newRow("replace-tab") << find << u"Tab takes you from one to the other"_qs << true;
    QTest::newRow("dialog-moves-aside") << find << u"never covers the text it found"_qs << true;
    QTest::newRow("open-as-typed")
        << editor << u"opens as it stands when that file exists"_qs << true;
    QTest::newRow("escape") << editor << u"The Escape key does not close it"_qs << true;
    QTest::newRow("ctrl-del") << editor << u"with nothing selected it does nothing"_qs << true;
    QTest::newRow("empty-lines-print")
        << editor << u"Every line takes its row, an empty one too"_qs << true;
    QTest::newRow("every-character") << editor << u"the paragraph separator (U+2029)"_qs << true;
}

void TestHelpWindow::pagesSayWhatTheProgramDoes()
{
    QFETCH(QString, topic);
    QFETCH(QString, phrase);
    QFETCH(bool, stands);
    const HelpTopic *page = book().topicForId(topic);
    // Ends the case for an unknown id before the pointer is used below.
    QVERIFY(page);
    // The page as a reader sees it: tags gone, blanks and line ends as one.
    static const QRegularExpression tag(u"<[^>]*>"_qs);
    // Tags go first, because taking one out can leave two blanks side by side, which simplified()
    // then joins. A phrase broken over two lines of the source is found this way. Entities are not
    // decoded, so a phrase with an ampersand would have to be written as it is in the HTML.
    const QString text = pageText(*page).remove(tag).simplified();
    // Without this check a missing page would pass each row that expects its phrase to be absent.
    QVERIFY(!text.isEmpty());
    QCOMPARE(text.contains(phrase), stands);
}

void TestHelpWindow::keywordsFindTopics_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("topics");
    QTest::newRow("clock") << u"clock"_qs << QStringList { u"The_Bar"_qs };
    QTest::newRow("any-case-and-blanks") << u"  CLOCK "_qs << QStringList { u"The_Bar"_qs };
    // The order counts: Properties_Dialog must come before Control_Panel.
    QTest::newRow("in-two-topics")
        << u"Browse"_qs << QStringList { u"Properties_Dialog"_qs, u"Control_Panel"_qs };
    QTest::newRow("editor-command") << u"Print Setup"_qs << QStringList { u"The_Text_Editor"_qs };
    QTest::newRow("find-next") << u"find next"_qs << QStringList { u"Find_and_Replace"_qs };
    // A topic is found by its whole keyword only, so "clo" gives nothing although "clock" is one.
    // Beginnings of keywords are for keywordsStartingWith().
    QTest::newRow("prefix-is-no-keyword") << u"clo"_qs << QStringList();
    QTest::newRow("unknown") << u"spreadsheet"_qs << QStringList();
}

void TestHelpWindow::keywordsFindTopics()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, topics);
    QCOMPARE(ids(book().topicsForKeyword(keyword)), topics);

    const QStringList all = book().keywords();
    // Two topics have this keyword, but the book's list must hold it once. This check and the next
    // do not depend on the row.
    QCOMPARE(all.count(u"Browse"_qs), 1);
    // Typed in small letters, the beginning still finds the capitalised keywords, "Save" before
    // "Save As".
    QCOMPARE(book().keywordsStartingWith(u"sav"_qs), QStringList({ u"Save"_qs, u"Save As"_qs }));
}

void TestHelpWindow::windowShowsRequestedTopic_data()
{
    // QTest looks for a data function by the name of its test, so the shared table needs this
    // forwarding.
    requestsFindTheirTopic_data();
}

void TestHelpWindow::windowShowsRequestedTopic()
{
    QFETCH(HelpRequest, request);
    QFETCH(QString, topic);
    HelpWindow *window = HelpWindow::open(nullptr, request, book());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // With the attribute off, Qt does not count the help window when it decides whether the last
    // window has closed and the program should end.
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(window->currentTopic());
    QCOMPARE(window->currentTopic()->id, topic);
    // Only the search request opens the search tab. Its topic is still Contents, as in the table.
    QCOMPARE(window->isSearchOpen(), request.kind == HelpRequest::Kind::Search);
    const HelpTopic &shown = *window->currentTopic();
    QCOMPARE(window->windowTitle(), u"Quorvell Help - "_qs + shown.title);
    // Counts the text as shown, without tags, so it also fails when the page is in the book but
    // the browser did not load it.
    QVERIFY(browser(window)->toPlainText().size() > 300);
    QCOMPARE(contentsList(window)->currentItem()->text(), shown.title);
}

void TestHelpWindow::searchFindsTopicByKeyword()
{
    HelpWindow *window = HelpWindow::open(nullptr, HelpRequest::search(), book());
    QVERIFY(window->isSearchOpen());
    // Typing alone must do the work: "scroll b" leaves one keyword, which becomes the current one
    // and fills the list of found topics without a click.
    QTest::keyClicks(searchEdit(window), u"scroll b"_qs);
    QCOMPARE(keywordList(window)->count(), 1);
    QCOMPARE(keywordList(window)->currentItem()->text(), u"scroll buttons"_qs);
    QCOMPARE(foundList(window)->count(), 1);
    QListWidgetItem *found = foundList(window)->item(0);
    QCOMPARE(found->text(), u"The bar"_qs);
    // Emitted directly, because whether one click or two activate an item depends on the
    // platform's style.
    Q_EMIT foundList(window)->itemActivated(found);
    QCOMPARE(window->currentTopic()->id, u"The_Bar"_qs);

    searchEdit(window)->clear();
    // With the search text cleared, the whole keyword list is back, but no topic counts as found.
    QCOMPARE(keywordList(window)->count(), book().keywords().size());
    QCOMPARE(foundList(window)->count(), 0);
}

void TestHelpWindow::contentsListOpensTopics()
{
    HelpWindow *window = HelpWindow::open(nullptr, HelpRequest::forTopic(u"Contents"_qs), book());
    QCOMPARE(contentsList(window)->count(), book().topics().size());
    // Any topic but the first would do, as its title is compared with the item's own text. The
    // book needs at least five topics for this row to exist.
    QListWidgetItem *item = contentsList(window)->item(4);
    Q_EMIT contentsList(window)->itemActivated(item);
    QCOMPARE(window->currentTopic()->title, item->text());
    // Following a link of a page makes its topic the current one.
    window->showTopic(book().contents());
    // Resolves the link against the page on show, as a click would: from a page in qrc:/help/ it
    // becomes qrc:/help/editor.html. The topic and the list's current row must follow the
    // browser's change of page.
    browser(window)->setSource(browser(window)->source().resolved(QUrl(u"editor.html"_qs)));
    QVERIFY(window->currentTopic());
    QCOMPARE(window->currentTopic()->id, u"The_Text_Editor"_qs);
    QCOMPARE(contentsList(window)->currentItem()->text(), u"The text editor"_qs);
}

void TestHelpWindow::searchTabTakesTypingAndEscapeCloses()
{
    HelpWindow *window = HelpWindow::open(nullptr, HelpRequest::forTopic(u"Contents"_qs), book());
    // Access keys and keyboard focus work only in the active window, and activation comes from the
    // window system some time after the window is shown.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier); // the tab's access key
    QVERIFY(window->isSearchOpen());
    // Tries again for a while, since the focus may arrive only after further events.
    QTRY_COMPARE(QApplication::focusWidget(), searchEdit(window));
    // Sent to whatever has the focus, to show that a user can type at once without clicking into
    // the box.
    QTest::keyClicks(QApplication::focusWidget(), u"scroll"_qs);
    QCOMPARE(searchEdit(window)->text(), u"scroll"_qs);

    // Sent to the edit, so the key must close the window even while the search box has the focus.
    QTest::keyClick(searchEdit(window), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

// A modal dialog blocks input to other windows but not to its own children. Help asked for from a
// dialog must therefore be its child, or it could not be used.
void TestHelpWindow::belongsToTheModalWindowThatAsked()
{
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    HelpWindow *window = HelpWindow::open(&dialog, HelpRequest::forContext(30), book());
    QCOMPARE(window->parentWidget(), &dialog);
    // Has a parent and is still a window of its own, not a part drawn inside the dialog.
    QVERIFY(window->isWindow());
    QVERIFY(window->isVisible());
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));

    // Asked again once the dialog is gone: the same window, on its own.
    dialog.hide();
    QCOMPARE(HelpWindow::open(nullptr, HelpRequest::forContext(10), book()), window);
    // If the dialog were still its parent, the window would be deleted together with it.
    QCOMPARE(window->parentWidget(), nullptr);
    QCOMPARE(window->currentTopic()->id, u"The_Bar"_qs);
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    window->close();
    // Deferred deletes wait for an event loop, and none runs here, so they are delivered by hand.
    // After that current() must be null, not a pointer to the deleted window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(HelpWindow::current(), nullptr);
}

void TestHelpWindow::desktopOpensTheWindow()
{
    // The desktop's help request opens the window over the window it came from.
    QDialog editor;
    editor.setModal(true);
    editor.show();
    HelpWindow::open(&editor, HelpRequest::forTopic(u"The_Text_Editor"_qs), book());
    QVERIFY(HelpWindow::current());
    QCOMPARE(HelpWindow::current()->parentWidget(), &editor);
    QCOMPARE(HelpWindow::current()->currentTopic()->id, u"The_Text_Editor"_qs);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
