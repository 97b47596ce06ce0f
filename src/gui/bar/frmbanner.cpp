// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/bar/frmbanner.h"

#include "base/icons/icon.h"
#include "gui/kit/artwork.h"
#include "gui/kit/components.h"
#include "gui/kit/formtable.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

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

void setBlue(QLabel *label)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(pal);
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

    auto *title = component<QLabel>(this, u"lblBann1"_qs);
    title->setFont(serif(37, true, true));
    title->setAlignment(Qt::AlignCenter);
    setBlue(title);

    auto *platform = component<QLabel>(this, u"lblBann2"_qs);
    platform->setFont(serif(16, true, false));
    setBlue(platform);
    // The caption keeps its place; it may need more room than its design width.
    platform->resize(std::max(platform->width(), platform->sizeHint().width()), platform->height());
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
