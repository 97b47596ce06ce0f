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

#include <thread>
#include <vector>

namespace quorv {

namespace {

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
std::thread drawCaptions(std::vector<Caption> &captions)
{
    return std::thread([&captions] {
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
}

} // namespace

std::span<const FormRow<TfrmBanner>> TfrmBanner::components()
{
    using F = TfrmBanner;
    static constexpr FormRow<F> Rows[] = {
        { &F::pnlSplash, u"pnlSplash", { 0, 0, 316, 176 } },
        { .member = &F::imgBann1,
          .name = u"imgBann1",
          .place = { 8, 16, 120, 110 },
          .parent = &F::pnlSplash },
        { .member = &F::lblBann1,
          .name = u"lblBann1",
          .place = { 136, 24, 164, 43 },
          .caption = u"Quorvell",
          .parent = &F::pnlSplash },
        { .member = &F::lblBann2,
          .name = u"lblBann2",
          .place = { 136, 72, 87, 19 },
          .caption = u"For Linux",
          .parent = &F::pnlSplash },
    };
    static_assert(wellFormed(Rows));
    return Rows;
}

// The captions' labels, what they show, and the thread that draws it.
struct TfrmBanner::Captions
{
    std::vector<QLabel *> labels;
    std::vector<Caption> list;
    std::thread painter;
};

TfrmBanner::TfrmBanner(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmBanner"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(formFont(FontFace::Sans, 13));
    setFixedSize(316, 176);

    buildForm(this, components());
    pnlSplash->setColor(QColor(192, 192, 192));
    pnlSplash->setBevelWidth(2);

    imgBann1->setPicture(Icon(artwork::splashPicture()));

    // The captions show pictures of their texts (drawCaptions); a screen
    // reader still reads the texts.
    m_captions = std::make_unique<Captions>();
    m_captions->labels = { lblBann1, lblBann2 };
    QLabel *const title = lblBann1;
    QLabel *const platform = lblBann2;
    m_captions->list = {
        { title->text(), serif(37, true, true), Qt::AlignCenter, title->size(), false, {} },
        // The caption keeps its place; it may need more room than its design width.
        { platform->text(),
          serif(16, true, false),
          Qt::AlignLeft | Qt::AlignVCenter,
          platform->size(),
          true,
          {} },
    };
    for (std::size_t i = 0; i < m_captions->list.size(); ++i) {
        m_captions->labels[i]->setFont(m_captions->list[i].font);
        m_captions->labels[i]->setAccessibleName(m_captions->list[i].text);
        m_captions->labels[i]->setAlignment(m_captions->list[i].alignment);
    }
    m_captions->painter = drawCaptions(m_captions->list);
}

TfrmBanner::~TfrmBanner()
{
    if (m_captions && m_captions->painter.joinable())
        m_captions->painter.join();
}

void TfrmBanner::putCaptions()
{
    if (!m_captions)
        return;
    m_captions->painter.join();
    for (std::size_t i = 0; i < m_captions->list.size(); ++i) {
        QLabel *label = m_captions->labels[i];
        const QImage &picture = m_captions->list[i].picture;
        label->resize(picture.size());
        label->setPixmap(QPixmap::fromImage(picture));
    }
    m_captions.reset();
}

void TfrmBanner::showNow()
{
    putCaptions();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace quorv
