// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/bar/frmbanner.h"

#include "base/icons/icon.h"
#include "gui/kit/artwork.h"
#include "gui/kit/components.h"
#include "gui/kit/formtable.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <thread>
#include <vector>

namespace quorv {

namespace {

// The longest wait for the window manager to map the splash.
constexpr qint64 ExposeWaitMs = 1000;

constexpr ComponentRow BannerComponents[] = {
    { ComponentKind::Panel, u"pnlSplash", u"", 0, 0, 316, 176 },
    { ComponentKind::Image, u"imgBann1", u"pnlSplash", 8, 16, 120, 110 },
    { ComponentKind::Label, u"lblBann1", u"pnlSplash", 136, 24, 164, 43, u"Quorvell" },
    { ComponentKind::Label, u"lblBann2", u"pnlSplash", 136, 72, 87, 19, u"For Linux" },
};

QFont serif(int pixels, bool bold, bool italic)
{
    QFont font = formFont(FontFace::Serif, pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

const QColor Silver(192, 192, 192);

// One caption of the splash: its text in its font, drawn in blue on the
// panel's silver as a label of its design size draws it; a caption that
// grows is as wide as its text needs if that is wider.
struct Caption
{
    QString text;
    QFont font;
    Qt::Alignment alignment;
    QSize design;
    bool grows;
    QImage picture;
};

// Draws the captions in a thread of its own. The font faces that only the
// splash shows are loaded there, and Qt releases a thread's faces, their
// glyphs and their files when the thread ends: the bar keeps none of them.
void drawCaptions(std::vector<Caption> &captions)
{
    std::thread painter([&captions] {
        for (Caption &caption : captions) {
            const int flags = int(caption.alignment) | Qt::TextExpandTabs;
            QSize size = caption.design;
            if (caption.grows)
                size.setWidth(
                    std::max(size.width(),
                             QFontMetrics(caption.font)
                                 .boundingRect(QRect(0, 0, 2000, 2000), flags, caption.text)
                                 .width()));
            caption.picture = QImage(size, QImage::Format_RGB32);
            caption.picture.fill(Silver);
            QPainter p(&caption.picture);
            p.setFont(caption.font);
            p.setPen(Qt::blue);
            p.drawText(QRect(QPoint(0, 0), size), flags, caption.text);
        }
    });
    painter.join();
}

} // namespace

TfrmBanner::TfrmBanner(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmBanner"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(formFont(FontFace::Sans, 13));
    setFixedSize(316, 176);

    buildForm(this, BannerComponents);
    auto *panel = component<Panel>(this, u"pnlSplash"_qs);
    panel->setColor(QColor(192, 192, 192));
    panel->setBevelWidth(2);

    auto *picture = component<ImageBox>(this, u"imgBann1"_qs);
    picture->setPicture(Icon(artwork::splashPicture()));

    // The captions show pictures of their texts (drawCaptions); a screen
    // reader still reads the texts.
    QLabel *const labels[]
        = { component<QLabel>(this, u"lblBann1"_qs), component<QLabel>(this, u"lblBann2"_qs) };
    std::vector<Caption> captions = {
        { labels[0]->text(), serif(37, true, true), Qt::AlignCenter, labels[0]->size(), false, {} },
        // The caption keeps its place; it may need more room than its design width.
        { labels[1]->text(),
          serif(16, true, false),
          Qt::AlignLeft | Qt::AlignVCenter,
          labels[1]->size(),
          true,
          {} },
    };
    drawCaptions(captions);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        QLabel *label = labels[i];
        label->setFont(captions[i].font);
        label->setAccessibleName(captions[i].text);
        label->setAlignment(captions[i].alignment);
        label->resize(captions[i].picture.size());
        label->setPixmap(QPixmap::fromImage(captions[i].picture));
    }
}

void TfrmBanner::showNow()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    // Painted once the window manager has mapped it: a paint before that is lost.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ExposeWaitMs);
    while (!(windowHandle() && windowHandle()->isExposed()) && deadline.isActive())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                    | QEventLoop::WaitForMoreEvents);
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace quorv
