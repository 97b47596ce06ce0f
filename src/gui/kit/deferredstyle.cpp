// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/deferredstyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QWidget>

namespace quorv {

namespace {

// Puts off making the style's standard icons until one is needed. standardIcon() hands out a QIcon
// around this engine, which remembers the style, the icon wanted and the widget. Painting and
// queries about size, name or nullness go through icon(), which makes the real icon on first use
// and keeps it. Requests with a style option bypass the engine.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        : m_style(const_cast<QStyle *>(style))
        , m_which(which)
        , m_widget(const_cast<QWidget *>(widget))
        , m_hadWidget(widget != nullptr)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Asked for device pixels already: no second scaling by the screen's ratio.
        return icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // A copy taken before first use makes its own icon later; one taken afterwards carries the
    // finished icon along.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_made) {
            // The widget it was asked for, while it lives; the style's answer without it
            // once it is gone.
            if (m_style)
                m_icon = m_style->standardIcon(m_which, nullptr,
                                               m_hadWidget ? m_widget.data() : nullptr);
            // Set even if the style is already gone: the icon then stays null and is not tried
            // again.
            m_made = true;
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<QWidget> m_widget;
    bool m_hadWidget;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    // An option describes one drawing now: answered at once.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The engine gets the base style, not this proxy, which would answer its request with another
    // deferred icon, without end. The QIcon owns the engine.
    return QIcon(new DeferredIconEngine(baseStyle(), standardIcon, widget));
}

} // namespace quorv
