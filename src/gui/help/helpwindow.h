// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/help/helpbook.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QUrl;

namespace quorv {

// The help window: the book's contents list and keyword search beside the
// page of the current topic. It never keeps the program running.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(HelpBook book, QWidget *parent = nullptr);

    // Opens the one help window for a request made from owner's window.
    // Opened from a modal window, it becomes that window's child so that the
    // modality does not block it.
    static HelpWindow *open(QWidget *owner, const HelpRequest &request, const HelpBook &book);
    // The open help window, nullptr when there is none.
    static HelpWindow *current();

    // Shows the topic that answers request; a search request opens the
    // keyword search.
    void showRequest(const HelpRequest &request);
    void showTopic(const HelpTopic &topic);

    // The topic on display, nullptr before any.
    const HelpTopic *currentTopic() const;
    bool isSearchOpen() const;

private:
    void openSearch();
    void searchTextChanged(const QString &text);
    void keywordChosen();
    void topicItemActivated(QListWidgetItem *item);
    void pageChanged(const QUrl &url);

    const HelpBook m_book;
    QTabWidget *m_tabs = nullptr;
    QListWidget *m_contents = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QListWidget *m_keywords = nullptr;
    QListWidget *m_found = nullptr;
    QTextBrowser *m_browser = nullptr;
};

} // namespace quorv
