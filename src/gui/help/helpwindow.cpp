// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helpwindow.h"

#include "gui/kit/guard.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <utility>

namespace quorv {

namespace {

// Serves help from one shared window, which open() creates or moves to a new parent before handing
// the request to showRequest(). That shows a topic page or the keyword search. Typed text refills
// the keyword list, the chosen keyword refills the topics found, and picking a topic loads its
// page; pageChanged() then matches the title and the contents row to it. The QPointer turns null
// when the window is deleted, so the next open() builds a fresh one.
QPointer<HelpWindow> g_window;

constexpr int TopicIdRole = Qt::UserRole;

QListWidgetItem *topicItem(const HelpTopic &topic)
{
    auto *item = new QListWidgetItem(topic.title);
    item->setData(TopicIdRole, topic.id);
    return item;
}

// The window a help window must belong to so that a modal window does not
// block it: the modal window that asked, else the active modal window.
QWidget *modalOwner(QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    if (window && (window->isModal() || window == QApplication::activeModalWidget()))
        return window;
    // Null when no modal window is up, which makes the help window a free top-level window.
    return QApplication::activeModalWidget();
}

// A help window of a modal window is its transient: the window manager keeps
// it above that window. One of its own is a window like any other.
Qt::WindowFlags helpWindowType(const QWidget *parent)
{
    return parent ? Qt::Dialog : Qt::Window;
}

} // namespace

HelpWindow::HelpWindow(HelpBook book, QWidget *parent)
    : QWidget(parent, helpWindowType(parent))
    , m_book(std::move(book))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Quorvell Help"));
    setAttribute(Qt::WA_QuitOnClose, false);

    m_tabs = new QTabWidget;
    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("lstContents"));
    // Rows follow the order of topics(); pageChanged() relies on this to turn a topic's position
    // into a row.
    for (const HelpTopic &topic : m_book.topics())
        m_contents->addItem(topicItem(topic));
    // Contents must stay tab 0 and search tab 1: showRequest(), openSearch(), isSearchOpen() and
    // the focus handler below use these numbers.
    m_tabs->addTab(m_contents, QStringLiteral("&Contents"));

    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    auto *prompt = new QLabel(QStringLiteral("&Type a word or its first letters:"));
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("edtSearch"));
    prompt->setBuddy(m_searchEdit);
    m_keywords = new QListWidget;
    m_keywords->setObjectName(QStringLiteral("lstKeywords"));
    auto *foundLabel = new QLabel(QStringLiteral("T&opics found:"));
    m_found = new QListWidget;
    m_found->setObjectName(QStringLiteral("lstFound"));
    foundLabel->setBuddy(m_found);
    searchLayout->addWidget(prompt);
    searchLayout->addWidget(m_searchEdit);
    searchLayout->addWidget(m_keywords, 2);
    searchLayout->addWidget(foundLabel);
    searchLayout->addWidget(m_found, 1);
    m_tabs->addTab(searchPage, QStringLiteral("&Search"));

    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("txtTopic"));
    m_browser->setOpenExternalLinks(false);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // Only the page, widget 1, grows with the window; the tabs keep their width.
    splitter->setStretchFactor(1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    resize(720, 480);

    // Whether a single click activates an item depends on the style, so clicks are connected as
    // well. Where both signals arrive, the same topic is just shown twice.
    guardedConnect(m_contents, &QListWidget::itemActivated, this, &HelpWindow::topicItemActivated);
    guardedConnect(m_contents, &QListWidget::itemClicked, this, &HelpWindow::topicItemActivated);
    guardedConnect(m_found, &QListWidget::itemActivated, this, &HelpWindow::topicItemActivated);
    guardedConnect(m_found, &QListWidget::itemClicked, this, &HelpWindow::topicItemActivated);
    guardedConnect(m_searchEdit, &QLineEdit::textChanged, this, &HelpWindow::searchTextChanged);
    guardedConnect(m_searchEdit, &QLineEdit::returnPressed, this, &HelpWindow::keywordChosen);
    guardedConnect(m_keywords, &QListWidget::currentRowChanged, this, &HelpWindow::keywordChosen);
    guardedConnect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);
    // The search page takes typing at once, however it was chosen.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            m_searchEdit->setFocus();
    });
    // A plain QWidget does not close on Escape as a QDialog does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Fills the keyword list for an empty prefix; with blank text no keyword is chosen and the
    // topics found stay empty.
    searchTextChanged(QString());
}

// The book is used only when a window is built; one that already exists keeps the book it was
// given.
HelpWindow *HelpWindow::open(QWidget *owner, const HelpRequest &request, const HelpBook &book)
{
    QWidget *parent = modalOwner(owner);
    if (!g_window) {
        g_window = new HelpWindow(book, parent);
        // Without a parent nothing else would free it.
        if (!parent)
            g_window->setAttribute(Qt::WA_DeleteOnClose);
        // First shown in the middle of the screen, whole, whatever the window
        // manager would choose.
        const QRect area = (owner ? owner->screen() : g_window->screen())->availableGeometry();
        // The margin leaves room for the frame, which setGeometry() does not count. In an
        // available area of 800 x 500 the limit is 784 x 452, so the 720 x 480 window becomes 720
        // x 452.
        QRect place(QPoint(), g_window->size().boundedTo(area.size() - QSize(16, 48)));
        place.moveCenter(area.center());
        g_window->setGeometry(place);
    } else if (g_window->parentWidget() != parent) {
        // setParent() hides the window and can move it, so the geometry is put back here and
        // show() below is needed again.
        const QRect place = g_window->geometry();
        g_window->setParent(
            parent, (g_window->windowFlags() & ~Qt::WindowType_Mask) | helpWindowType(parent));
        // With a parent, closing only hides the window and the parent frees it; without one,
        // closing must delete it.
        g_window->setAttribute(Qt::WA_DeleteOnClose, parent == nullptr);
        g_window->setGeometry(place);
    }
    g_window->showRequest(request);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

HelpWindow *HelpWindow::current()
{
    return g_window;
}

void HelpWindow::showRequest(const HelpRequest &request)
{
    if (request.kind == HelpRequest::Kind::Search) {
        // A search asked for before any topic was shown gets the contents page, so that the
        // browser is not blank beside it.
        if (!currentTopic())
            showTopic(m_book.contents());
        openSearch();
        return;
    }
    showTopic(m_book.topicFor(request));
    m_tabs->setCurrentIndex(0);
}

void HelpWindow::showTopic(const HelpTopic &topic)
{
    const QUrl url(HelpBook::pageUrl(topic));
    m_browser->setSource(url);
    // Called directly so that title and row are right whether or not the browser reports the
    // change; a second run for the same page gives the same result.
    pageChanged(url);
}

const HelpTopic *HelpWindow::currentTopic() const
{
    if (m_browser->source().isEmpty())
        return nullptr;
    return m_book.topicForUrl(m_browser->source().toString());
}

bool HelpWindow::isSearchOpen() const
{
    return m_tabs->currentIndex() == 1;
}

void HelpWindow::openSearch()
{
    m_tabs->setCurrentIndex(1);
    // The tab's own handler runs only when the tab changes, so the focus is set here for a search
    // page that is already open. Selecting the text lets typing replace it.
    m_searchEdit->setFocus();
    m_searchEdit->selectAll();
}

void HelpWindow::searchTextChanged(const QString &text)
{
    // Refilling the list and setting its row would each run keywordChosen() through
    // currentRowChanged, so it is silenced and called once by hand below.
    const QSignalBlocker blocker(m_keywords);
    m_keywords->clear();
    m_keywords->addItems(m_book.keywordsStartingWith(text));
    m_found->clear();
    if (!text.trimmed().isEmpty() && m_keywords->count() > 0) {
        m_keywords->setCurrentRow(0);
        keywordChosen();
    }
}

void HelpWindow::keywordChosen()
{
    m_found->clear();
    const QListWidgetItem *keyword = m_keywords->currentItem();
    if (!keyword)
        return;
    for (const HelpTopic *topic : m_book.topicsForKeyword(keyword->text()))
        m_found->addItem(topicItem(*topic));
    // This only highlights the first topic; its page loads when it is clicked or activated.
    if (m_found->count() > 0)
        m_found->setCurrentRow(0);
}

void HelpWindow::topicItemActivated(QListWidgetItem *item)
{
    if (!item)
        return;
    if (const HelpTopic *topic = m_book.topicForId(item->data(TopicIdRole).toString()))
        showTopic(*topic);
}

void HelpWindow::pageChanged(const QUrl &url)
{
    // The browser may announce a page before source() names it.
    const HelpTopic *topic = m_book.topicForUrl(m_browser->source().resolved(url).toString());
    if (!topic)
        return;
    setWindowTitle(QStringLiteral("Quorvell Help - %1").arg(topic->title));
    // Pointer subtraction gives the row, so topicForUrl() must answer an element of the topics()
    // array itself: its third element gives row 2.
    const qsizetype row = topic - m_book.topics().constData();
    const QSignalBlocker blocker(m_contents);
    m_contents->setCurrentRow(int(row));
}

} // namespace quorv
