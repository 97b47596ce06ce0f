// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helpbook.h"

#include <QUrl>

#include <algorithm>

// Outside any namespace, as Qt requires.
static void initHelpResources()
{
    // Registers the help collection by hand, because resources linked in from a static library may
    // otherwise never register themselves and the qrc:/help/ pages would not be found. Calling it
    // again does no harm.
    Q_INIT_RESOURCE(help);
}

namespace quorv {

namespace {

// The order counts: contents() returns the first entry, and topicsForKeyword() answers in this
// order. Nonzero context numbers must be unique, since topicForContext() stops at the first match.
// A keyword may stand under several topics: "hints" leads to both The_Bar and Control_Panel.
QList<HelpTopic> programTopics()
{
    const auto words = [](std::initializer_list<const char16_t *> list) {
        QStringList result;
        for (const char16_t *word : list)
            result << QString::fromUtf16(word);
        return result;
    };
    return {
        { u"Contents"_qs, u"Contents"_qs, 0, u"contents.html"_qs,
          words({ u"contents", u"help", u"overview", u"Quorvell", u"settings file", u"quorv.ini",
                  u"icon directory", u"help window", u"keyword search" }) },
        { u"The_Bar"_qs, u"The bar"_qs, 10, u"bar.html"_qs,
          words({ u"bar", u"slot", u"launch item", u"starting programs", u"left click",
                  u"right click", u"parameters", u"hints", u"scroll buttons", u"scroll up",
                  u"scroll down", u"Control button", u"clock", u"date", u"time", u"closing" }) },
        { u"Properties_Dialog"_qs, u"The Properties dialog"_qs, 20, u"properties.html"_qs,
          words({ u"Properties dialog", u"launch item", u"name", u"command line",
                  u"working directory", u"icon file", u"icon", u"Ask For Parameters", u"parameters",
                  u"Browse", u"Change Icon", u"Clear All", u"Invalid Icon filename" }) },
        { u"Control_Panel"_qs, u"The Control panel"_qs, 30, u"control.html"_qs,
          words({ u"Control panel", u"options", u"bar on left", u"bar on right", u"keep on top",
                  u"hints", u"icon directory", u"Run box", u"Run", u"command line", u"history",
                  u"Browse", u"View/Edit", u"starting programs" }) },
        { u"The_Text_Editor"_qs, u"The text editor"_qs, 0, u"editor.html"_qs,
          words({ u"editor",    u"Scrivlet/W", u"text files", u"New",          u"Open",
                  u"Save",      u"Save As",    u"Print",      u"Print Setup",  u"printing",
                  u"Exit",      u"Cut",        u"Copy",       u"Paste",        u"Delete",
                  u"clipboard", u"encoding",   u"UTF-8",      u"Windows-1252", u"line ends",
                  u"View/Edit" }) },
        { u"Find_and_Replace"_qs, u"Finding and replacing text"_qs, 0, u"find.html"_qs,
          words({ u"Find", u"Find Next", u"Replace", u"Replace All", u"match case", u"whole word",
                  u"search", u"editor" }) },
    };
}

bool lessNoCase(const QString &a, const QString &b)
{
    // Spellings that differ only in case compare equal here, so the case-sensitive comparison
    // settles their order and keeps the sort result definite.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

HelpBook HelpBook::programBook()
{
    initHelpResources();
    return HelpBook(programTopics());
}

HelpBook::HelpBook(QList<HelpTopic> topics)
    : m_topics(std::move(topics))
{
    // contents() takes the first topic unchecked, and topicFor() falls back on it, so an empty
    // list breaks both. The assertion is compiled out of release builds.
    Q_ASSERT(!m_topics.isEmpty());
}

const HelpTopic *HelpBook::topicForContext(int context) const
{
    // 0 marks a topic without a context number; without this test it would match the first such
    // topic.
    if (context == 0)
        return nullptr;
    for (const HelpTopic &topic : m_topics) {
        if (topic.context == context)
            return &topic;
    }
    return nullptr;
}

// The result points into m_topics, so it must not outlive the book.
const HelpTopic *HelpBook::topicForId(QStringView id) const
{
    for (const HelpTopic &topic : m_topics) {
        if (id.compare(topic.id, Qt::CaseInsensitive) == 0)
            return &topic;
    }
    return nullptr;
}

const HelpTopic &HelpBook::topicFor(const HelpRequest &request) const
{
    const HelpTopic *topic = nullptr;
    switch (request.kind) {
    case HelpRequest::Kind::Context:
        topic = topicForContext(request.context);
        break;
    case HelpRequest::Kind::Topic:
        topic = topicForId(request.topic);
        break;
    // A search leaves topic null and so ends at the contents topic, as a failed lookup does.
    case HelpRequest::Kind::Search:
        break;
    }
    return topic ? *topic : contents();
}

QStringList HelpBook::keywords() const
{
    QStringList all;
    for (const HelpTopic &topic : m_topics) {
        for (const QString &keyword : topic.keywords) {
            // The first spelling met, in topic order, is the one kept; later ones that differ only
            // in case are dropped.
            const bool known = std::any_of(all.cbegin(), all.cend(), [&](const QString &k) {
                return k.compare(keyword, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                all << keyword;
        }
    }
    std::sort(all.begin(), all.end(), lessNoCase);
    return all;
}

QStringList HelpBook::keywordsStartingWith(QStringView prefix) const
{
    QStringList found;
    // Blanks around the typed prefix do not count: "  ru" finds "Run" and "Run box". An empty or
    // blank prefix finds every keyword.
    const QString trimmed = prefix.trimmed().toString();
    for (const QString &keyword : keywords()) {
        if (keyword.startsWith(trimmed, Qt::CaseInsensitive))
            found << keyword;
    }
    return found;
}

QList<const HelpTopic *> HelpBook::topicsForKeyword(QStringView keyword) const
{
    QList<const HelpTopic *> found;
    // Unlike the prefix search, the whole keyword must match: "Run" does not find a topic through
    // "Run box".
    const QStringView trimmed = keyword.trimmed();
    for (const HelpTopic &topic : m_topics) {
        const bool listed
            = std::any_of(topic.keywords.cbegin(), topic.keywords.cend(), [&](const QString &k) {
                  return trimmed.compare(k, Qt::CaseInsensitive) == 0;
              });
        if (listed)
            found << &topic;
    }
    return found;
}

QString HelpBook::pageUrl(const HelpTopic &topic)
{
    // topicForUrl() compares with this same /help/ path, so the two must change together.
    return u"qrc:/help/"_qs + topic.file;
}

const HelpTopic *HelpBook::topicForUrl(const QString &url) const
{
    // Taking only the path drops a query or fragment: qrc:/help/find.html#top gives
    // /help/find.html and still finds its topic. The comparison below is case-sensitive, unlike
    // that of ids and keywords.
    const QString path = QUrl(url).path();
    for (const HelpTopic &topic : m_topics) {
        if (path == u"/help/"_qs + topic.file)
            return &topic;
    }
    return nullptr;
}

} // namespace quorv
