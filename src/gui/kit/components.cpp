// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/components.h"

#include "gui/kit/artwork.h"
#include "gui/kit/guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace quorv {

// Provides the forms' fonts, glyphs and custom widgets. Panel and ImageBox build on MouseWidget,
// which turns Qt's mouse events into signals with 16-bit coordinates, and add their own painting.
// Their bevel and picture setters store a value and ask for a repaint, which reads it later; mouse
// and paint handlers do their work inside guarded(). RadioGroup keeps a list of its buttons and
// works out the tab stop again whenever one is toggled.
QFont formFont(FontFace face, int pixels)
{
    static constexpr struct
    {
        const char *family;
        QFont::StyleHint hint;
    } Faces[] = {
        { "Liberation Sans", QFont::SansSerif },
        { "Liberation Serif", QFont::Serif },
        { "Liberation Mono", QFont::Monospace },
    };
    // The enum value is the index, so Faces must keep the order of FontFace: Serif is 1 and picks
    // the second entry. The hint guides Qt's substitute where the family is not installed.
    const auto &f = Faces[int(face)];
    QFont font(QString::fromLatin1(f.family));
    font.setStyleHint(f.hint);
    font.setPixelSize(pixels);
    return font;
}

namespace {

// Shrinks r by one pixel on each side per pass, so that a second call draws inside the first. A
// 100 x 50 rectangle with width 2 comes back as 96 x 46; with no bevel it comes back unchanged.
void drawBevel(QPainter &p, QRect &r, Panel::Bevel bevel, int width, const QPalette &palette)
{
    if (bevel == Panel::Bevel::None)
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = bevel == Panel::Bevel::Raised ? light : dark;
    const QColor bottomRight = bevel == Panel::Bevel::Raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        // Drawn second, so the top right and bottom left corner pixels take this colour.
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

// Event coordinates as the handlers take them: 16-bit signed values.
int coord(qreal v)
{
    // Rounds first, then limits: 10.6 gives 11 and 40000 gives 32767 instead of wrapping to a
    // negative value.
    return std::clamp(qRound(v), -32768, 32767);
}

} // namespace

// The base handler is not called, as it would ignore the event and let it travel on to the parent
// widget.
void MouseWidget::mousePressEvent(QMouseEvent *e)
{
    guarded([&] {
        Q_EMIT mouseDown(e->button(), e->modifiers(), coord(e->position().x()),
                         coord(e->position().y()));
    });
}

void MouseWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt sends this event in place of the second press; forwarding it gives every mouseUp its
    // mouseDown.
    mousePressEvent(e);
}

void MouseWidget::mouseMoveEvent(QMouseEvent *e)
{
    guarded([&] {
        Q_EMIT mouseMove(e->modifiers(), coord(e->position().x()), coord(e->position().y()));
    });
}

void MouseWidget::mouseReleaseEvent(QMouseEvent *e)
{
    guarded([&] {
        Q_EMIT mouseUp(e->button(), e->modifiers(), coord(e->position().x()),
                       coord(e->position().y()));
    });
}

Panel::Panel(QWidget *parent)
    : MouseWidget(parent)
{
    // Without this the Window colour chosen in setColor() would not be painted for a child panel.
    setAutoFillBackground(true);
}

void Panel::setOuterBevel(Bevel bevel)
{
    m_outer = bevel;
    update();
}

void Panel::setInnerBevel(Bevel bevel)
{
    m_inner = bevel;
    update();
}

void Panel::setBevelWidth(int width)
{
    m_bevelWidth = width;
    update();
}

void Panel::setColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void Panel::paintEvent(QPaintEvent *)
{
    guarded([&] {
        QPainter p(this);
        QRect r = rect();
        drawBevel(p, r, m_outer, m_bevelWidth, palette());
        drawBevel(p, r, m_inner, m_bevelWidth, palette());
        // A panel that takes the keyboard shows where it is.
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(2, 2, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    });
}

ImageBox::ImageBox(QWidget *parent)
    : MouseWidget(parent)
{
    setMouseTracking(false);
}

void ImageBox::setPicture(const Icon &icon)
{
    m_picture = icon;
    // The size is taken only here: turning auto-size on later has no effect until the next
    // picture, and an empty picture leaves the size alone.
    if (m_autoSize && !icon.isEmpty())
        resize(32, 32);
    update();
}

void ImageBox::paintEvent(QPaintEvent *)
{
    guarded([&] {
        if (m_picture.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // An opaque picture goes in as RGB32, which the raster engine copies.
        // It blends the other formats, and hands a tall blend (the splash's
        // 16 colours) to Qt's thread pool, whose threads wake and end half a
        // minute later, when the bar is idle.
        const QImage &image = m_picture.image();
        if (image.hasAlphaChannel() || image.format() == QImage::Format_RGB32)
            p.drawImage(rect(), image);
        else
            p.drawImage(rect(), image.convertToFormat(QImage::Format_RGB32));
    });
}

SpeedButton::SpeedButton(QWidget *parent)
    : QPushButton(parent)
{
    // A tab stop, not a click focus: a click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(16, 16));
}

RadioGroup::RadioGroup(QWidget *parent)
    : QGroupBox(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(0);
}

// The old buttons are deleted at once, so this must not be called from a signal of one of them.
// Their layout drops them by itself.
void RadioGroup::setItems(const QStringList &items)
{
    qDeleteAll(m_items);
    m_items.clear();
    for (const QString &text : items) {
        auto *button = new QRadioButton(text, this);
        layout()->addWidget(button);
        connect(button, &QRadioButton::toggled, this, &RadioGroup::updateTabStops);
        m_items << button;
    }
    updateTabStops();
}

QRadioButton *RadioGroup::item(int index) const
{
    // value() answers nullptr for an index out of range, including -1; setItemIndex() and
    // updateTabStops() count on that.
    return m_items.value(index);
}

int RadioGroup::itemIndex() const
{
    for (int i = 0; i < count(); ++i) {
        if (m_items.at(i)->isChecked())
            return i;
    }
    return -1;
}

void RadioGroup::setItemIndex(int index)
{
    if (QRadioButton *button = item(index)) {
        button->setChecked(true);
    } else if (QRadioButton *checked = item(itemIndex())) {
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // for the moment. If nothing is checked, item(-1) is null and this branch is skipped.
        checked->setAutoExclusive(false);
        checked->setChecked(false);
        checked->setAutoExclusive(true);
    }
}

void RadioGroup::updateTabStops()
{
    // With nothing selected the first item takes the tab stop.
    const int selected = std::max(itemIndex(), 0);
    for (int i = 0; i < count(); ++i)
        m_items.at(i)->setFocusPolicy(i == selected ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusProxy(item(selected));
}

QIcon standardGlyph(StandardGlyph glyph)
{
    QStyle *style = QApplication::style();
    switch (glyph) {
    case StandardGlyph::Ok:
        // The fallback argument is evaluated even when the theme has the icon, so the style is
        // asked each time.
        return QIcon::fromTheme(QStringLiteral("dialog-ok"),
                                style->standardIcon(QStyle::SP_DialogOkButton));
    case StandardGlyph::Cancel:
        return QIcon::fromTheme(QStringLiteral("dialog-cancel"),
                                style->standardIcon(QStyle::SP_DialogCancelButton));
    case StandardGlyph::Help:
        // Ours: the themes' help icons are drawn for menus and read badly
        // beside a caption at 16 pixels.
        return artwork::helpGlyph();
    }
    return QIcon();
}

} // namespace quorv
