// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/desktoprequests.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorv {

// One topic of the program's help book.
struct HelpTopic
{
    QString id; // context string, e.g. "The_Text_Editor"
    QString title;
    int context = 0; // help context number, 0 when it has none
    QString file; // HTML page in the book's resources
    QStringList keywords;
};

// The help book shipped with the program: its topics, which topic answers a
// help context or context string, and the keyword index.
class HelpBook
{
public:
    // The program's own book, its pages in the program's resources.
    static HelpBook programBook();

    explicit HelpBook(QList<HelpTopic> topics);

    // In contents order; the first one is the contents topic.
    const QList<HelpTopic> &topics() const { return m_topics; }
    const HelpTopic &contents() const { return m_topics.constFirst(); }

    // nullptr when no topic has it. Context strings match without regard to case.
    const HelpTopic *topicForContext(int context) const;
    const HelpTopic *topicForId(QStringView id) const;
    // The topic a request opens: its context's or context string's topic, the
    // contents topic for a search or an unknown context.
    const HelpTopic &topicFor(const HelpRequest &request) const;

    // Every keyword once, sorted without regard to case.
    QStringList keywords() const;
    // The keywords starting with prefix (without regard to case), sorted.
    QStringList keywordsStartingWith(QStringView prefix) const;
    // The topics listing keyword (without regard to case), in contents order.
    QList<const HelpTopic *> topicsForKeyword(QStringView keyword) const;

    // The URL of a topic's page.
    static QString pageUrl(const HelpTopic &topic);
    // The topic whose page url shows, nullptr when none.
    const HelpTopic *topicForUrl(const QString &url) const;

private:
    QList<HelpTopic> m_topics;
};

} // namespace quorv
