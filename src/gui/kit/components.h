// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QGroupBox>
#include <QList>
#include <QPushButton>
#include <QWidget>

class QRadioButton;

#include "base/icons/icon.h"

namespace quorv {

// The faces of the forms' fonts: the Liberation families.
enum class FontFace { Sans, Serif, Mono };

// A form's font in the given face, sized in pixels.
QFont formFont(FontFace face, int pixels);

// A widget that reports its mouse events as the form's handlers take them:
// the button, the shift state and 16-bit coordinates relative to itself. The
// second press of a double click is a press like any other.
class MouseWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A panel with an outer and an inner bevel, each raised, lowered or none.
class Panel : public MouseWidget
{
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    explicit Panel(QWidget *parent = nullptr);

    Bevel outerBevel() const { return m_outer; }
    void setOuterBevel(Bevel bevel);
    void setInnerBevel(Bevel bevel);
    void setBevelWidth(int width);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Bevel m_outer = Bevel::Raised;
    Bevel m_inner = Bevel::None;
    int m_bevelWidth = 1;
};

// An image showing an Icon.
class ImageBox : public MouseWidget
{
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent = nullptr);

    const Icon &picture() const { return m_picture; }
    void setPicture(const Icon &icon);
    // When set, the image takes the size of its picture (32 x 32 for icons).
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon m_picture;
    bool m_autoSize = false;
};

// A small flat button with a glyph that has a grey twin while disabled.
class SpeedButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);
};

// A group of radio buttons, one per item, stacked in the group's frame. Only
// the selected item is a tab stop; the arrow keys move between the items.
// Focusing the group focuses its selected item.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    int count() const { return int(m_items.size()); }
    QRadioButton *item(int index) const;
    // The selected item, -1 for none.
    int itemIndex() const;
    void setItemIndex(int index);

private:
    void updateTabStops();

    QList<QRadioButton *> m_items;
};

// The standard glyph of an OK or Cancel button: the icon theme's, or the
// style's where the theme has none; a Help button's is ours.
enum class StandardGlyph { Ok, Cancel, Help };
QIcon standardGlyph(StandardGlyph glyph);

} // namespace quorv
