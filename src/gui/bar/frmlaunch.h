// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bar/barlayout.h"
#include "base/bar/barmodel.h"
#include "base/bar/barstate.h"
#include "base/bar/edgereservation.h"
#include "base/bar/pressstate.h"
#include "base/bar/slotwindow.h"
#include "base/dialogs/propslogic.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStringListModel;
class QScreen;
class QTimer;

namespace quorv {

class Desktop;
class ImageBox;
class MouseWidget;
class Panel;
class SettingsFile;
class SlotDropTarget;
class SpeedButton;
class StartupFeedback;
class X11RootWatch;

// What the program makes once and hands to the bar: the startup feedback of
// the programs it launches, and the display's root watch (nullptr when there
// is none: not X11, or the display not reached). Both outlive the bar.
struct BarServices
{
    StartupFeedback &feedback;
    X11RootWatch *watch = nullptr;
};

// How the bar asks the Control panel: with the bar's options and the place of
// the panel; the answer is the confirmed options, none when cancelled.
using ControlAsker = std::function<std::optional<BarOptions>(const BarOptions &, QPoint)>;
// How the bar asks the Properties dialog: with a slot's item, its picture and
// the place of the dialog; the answer is the confirmed item and icon.
using PropertiesAsker
    = std::function<std::optional<props::Edited>(const LaunchItem &, const Icon &, QPoint)>;

// The bar window: a column of icon slots at a screen edge, two scroll
// buttons, the Control button and a clock. It shows what its model (the
// options, items and icons, the settings file) answers.
class TfrmLaunch : public QWidget
{
    Q_OBJECT
public:
    // The bar asks the user through desktop, reads and writes settings and
    // writes runHistory at close; all outlive it.
    TfrmLaunch(Desktop &desktop, SettingsFile &settings, const QStringListModel &runHistory,
               BarServices services, QWidget *parent = nullptr);
    ~TfrmLaunch() override;

    // The creation handler: reads the options and the first items, builds and
    // lays out the slots, loads their icons and sets the clock. Errors are
    // reported; the creation then stops where it failed.
    void FormCreate();
    // Shows the bar at its place.
    void showBar();

    // The other windows the bar asks.
    void setControlAsker(ControlAsker ask) { m_askControl = std::move(ask); }
    void setPropertiesAsker(PropertiesAsker ask) { m_askProperties = std::move(ask); }

    // What the bar shows.
    const BarState &state() const { return m_model.state(); }
    const SlotWindow &slotWindow() const { return m_model.window(); }
    int slotCount() const { return int(m_panels.size()); }

protected:
    // Handlers.
    void Timer1Timer();
    void sbtnUpClick();
    void sbtnDownClick();
    void btnControlClick();
    void pnlIcon0MouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           int x, int y);
    void pnlIcon0MouseMove(QObject *sender, Qt::KeyboardModifiers shift, int x, int y);
    void pnlIcon0MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                         int x, int y);
    // Writes the options (when changed) and the run history; raises on failure.
    // Nothing is written to a settings file that start-up refused.
    void FormClose();

    // Applies options that the Control panel was confirmed with: the state,
    // the side, keep on top and hints, and the warning of a new icon directory.
    void applyControlOptions(const BarOptions &options);
    // Moves the bar to a side, keeping its height.
    void moveToSide(bool onLeft);
    void setKeepOnTop(bool onTop);
    void setShowHints(bool show);
    // Filters the tool-tip events of the bar and its controls while hints are
    // off, and takes the slots' keys.
    bool eventFilter(QObject *watched, QEvent *event) override;

    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Components, made in createComponents.
    QTimer *Timer1 = nullptr;
    Panel *pnlTime = nullptr;
    QLabel *lblTime = nullptr;
    QPushButton *btnControl = nullptr;
    SpeedButton *sbtnDown = nullptr;
    SpeedButton *sbtnUp = nullptr;
    Panel *slotPanel(int k) const;
    ImageBox *slotImage(int k) const;

    bar::BarModel &model() { return m_model; }

private:
    struct Slot
    {
        Panel *panel;
        ImageBox *image;
        int index;
    };
    void createComponents();
    // Makes eventFilter see the tool-tip events of root and of its widgets in
    // the bar's window.
    void filterToolTips(QWidget *root);
    Slot ResolveSlot(QObject *sender) const;
    void setLook(const Slot &slot, SlotLook look);
    void createSlot(int k, int top);
    void connectSlot(Panel *panel, ImageBox *image);
    // Slot k as the model has it: its ItemNumber, item texts and icon.
    void showSlot(int k);
    // A slot's icon warning, and the slots after a scroll click.
    void showIconWarning(const Status &icon);
    void showScroll(Result<bar::BarModel::Scroll> scrolled);
    // While the mouse is captured to a slot's panel after a press on its
    // image, the panel's events are the image's, in its coordinates: the
    // sender that a move or release of sender stands for.
    MouseWidget *capturedSender(MouseWidget *sender, int &x, int &y) const;
    void launchSlot(int k);
    void editSlot(int k);
    // A file dropped on slot k: the Properties dialog, filled in from it.
    void dropOnSlot(int k, const QList<QUrl> &urls);
    // Asks the Properties dialog with item and icon for slot k and stores
    // what OK answers.
    void askAndStore(int k, const LaunchItem &item, const Icon &icon);
    // Places the bar at its side of the work area, fitted to its frame and to
    // the screen's height, and sets its reservation.
    void applyPlacement();
    // While the bar stays on top it reserves its column of the screen.
    void updateEdgeReservation();
    // Looks a few times, from now on, whether the bar stayed at its place.
    void watchPlace();
    // Places the bar again for a frame that changed, and asks for its place
    // again where the window manager moved it away from it while it reserves
    // its column.
    void keepPlace();
    // The frame's borders as the placement counts them.
    QMargins frameMargins();
    // Places the bar again when its screen's size or work area changed.
    void watchPrimaryScreen(QScreen *screen);
    // Places the controls below the slot lastSlot and sets the bar's height.
    void layOutBelowSlots(int lastSlot);
    // Drops the slots that a frame of frameHeight would push the controls
    // below them off the available area for, or makes again those of
    // start-up that there is room for once more.
    void fitSlotsToFrame(int frameHeight, const QRect &available);
    // The place of a dialog opened from the bar: left as given when the bar is
    // on the left, screen width less rightOffset when it is on the right.
    QRect dialogPlace(int leftOnLeftSide, int rightOffset, int top) const;
    QRect availableGeometry() const;

    bar::BarModel m_model;
    std::vector<Panel *> m_panels;
    std::vector<ImageBox *> m_images;
    QPointer<MouseWidget> m_pressedOn; // the sender of the press in hand
    int m_layoutHeight = 0;
    QMargins m_appliedFrame;
    const QStringListModel &m_runHistory;
    BarServices m_services;
    Desktop &m_desktop;
    ControlAsker m_askControl;
    PropertiesAsker m_askProperties;
    QRect m_placed; // the outer rectangle last placed
    static constexpr int MaxPlaceAgain = 3;
    int m_placeAgain = MaxPlaceAgain; // requests left when the window manager moves the bar
    bool m_reserveEdge = false;
    bool m_asDock = false; // a dock while it reserves, for managers that push it inward
    std::optional<bar::Strut> m_strut; // the reservation set on the window
    QTimer *m_deleteStrut = nullptr; // removes a reservation ended with zeros
    QTimer *m_checkPlace = nullptr; // looks whether the bar stayed at its place
    int m_placeChecks = 0; // looks left
    std::optional<QPoint> m_lastRequest; // the frame position last asked for, device pixels
    QTimer *m_followScreen = nullptr;
    QMetaObject::Connection m_screenGeometry;
    QMetaObject::Connection m_screenWorkArea;
    SlotDropTarget *m_drop = nullptr;
};

} // namespace quorv
