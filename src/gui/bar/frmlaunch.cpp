// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/bar/frmlaunch.h"
#include "gui/bar/slotdrop.h"
#include "gui/kit/reporting.h"

#include "base/bar/clock.h"
#include "base/bar/slotkeys.h"
#include "base/core/errors.h"
#include "base/dialogs/controllogic.h"
#include "base/dialogs/droplogic.h"
#include "base/launch/launcher.h"
#include "gui/kit/artwork.h"
#include "gui/kit/components.h"
#include "gui/kit/desktop.h"
#include "gui/kit/guard.h"
#include "gui/kit/slotaccess.h"
#include "gui/kit/startupfeedback.h"
#include "gui/kit/widgetsupport.h"
#include "gui/kit/x11rootwatch.h"
#include "gui/kit/x11window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringListModel>
#include <QTimer>

#include <cmath>

namespace quorv {

namespace {

constexpr int HelpContext = 10;
constexpr int ClockInterval = 15000;

// Qt's logical pixels and the X server's device pixels of a screen.
struct ScreenScale
{
    QPoint origin;
    qreal ratio = 1;

    QRect device(const QRect &logical) const { return bar::toDevicePixels(logical, origin, ratio); }
    QRect logical(const QRect &device) const { return bar::toLogicalPixels(device, origin, ratio); }
};

ScreenScale scaleOf(const QScreen *screen)
{
    return { screen->geometry().topLeft(), screen->devicePixelRatio() };
}

// How long a reservation ended with zeros stays before it is deleted: long
// enough for a window manager that reads the zeros.
constexpr int StrutDeleteDelay = 1000;
// How often, and how long, the bar looks where its frame is after it was
// placed or reserved its column: window managers frame and move it later.
constexpr int PlaceCheckDelay = 250;
constexpr int PlaceChecks = 8;

QMargins frameMarginsOf(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

} // namespace

TfrmLaunch::TfrmLaunch(Desktop &desktop, SettingsFile &settings, const QStringListModel &runHistory,
                       BarServices services, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_model(settings)
    , m_runHistory(runHistory)
    , m_services(services)
    , m_desktop(desktop)
{
    setObjectName(QStringLiteral("frmLaunch"));
    setWindowTitle(QString());
    setFont(formFont(FontFace::Serif, 13));
    setEnabledColour(this, { QPalette::WindowText }, Qt::black);
    resize(104, 290);

    createComponents();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ClockInterval);
    guardedConnect(Timer1, &QTimer::timeout, this, &TfrmLaunch::Timer1Timer);
    Timer1->start();

    guardedConnect(sbtnUp, &QPushButton::clicked, this, &TfrmLaunch::sbtnUpClick);
    guardedConnect(sbtnDown, &QPushButton::clicked, this, &TfrmLaunch::sbtnDownClick);
    guardedConnect(btnControl, &QPushButton::clicked, this, &TfrmLaunch::btnControlClick);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    guardedConnect(help, &QShortcut::activated, this,
                   [this] { m_desktop.showHelp(this, HelpRequest::forContext(HelpContext)); });

    // Files dropped on a slot fill its Properties dialog.
    m_drop = new SlotDropTarget(
        this,
        { [this](QPoint at) {
             for (const QWidget *under = childAt(at); under; under = under->parentWidget()) {
                 const auto found = std::find(m_panels.begin(), m_panels.end(), under);
                 if (found != m_panels.end())
                     return int(found - m_panels.begin());
             }
             return -1;
         },
          [this](int k, bool marked) {
              if (k >= slotCount()) // dropped off a shorter bar meanwhile
                  return;
              setLook({ m_panels[std::size_t(k)], m_images[std::size_t(k)], k },
                      marked ? SlotLook::Pressed : SlotLook::Released);
          },
          [this](int k, const QList<QUrl> &urls) { dropOnSlot(k, urls); } },
        m_services.watch);

    // Hints off: the tool-tip events of the bar and its controls are filtered.
    filterToolTips(this);

    // A changed screen (resolution, another panel, another monitor) places
    // the bar again, once for a burst of changes.
    m_followScreen = new QTimer(this);
    m_followScreen->setSingleShot(true);
    m_followScreen->setInterval(0);
    guardedConnect(m_followScreen, &QTimer::timeout, this, [this] {
        if (isVisible())
            applyPlacement();
    });
    guardedConnect(qApp, &QGuiApplication::primaryScreenChanged, this,
                   [this](QScreen *screen) { watchPrimaryScreen(screen); });
    watchPrimaryScreen(QGuiApplication::primaryScreen());
    // A monitor beside the bar that comes or goes changes what the bar may
    // reserve.
    connect(qApp, &QGuiApplication::screenAdded, m_followScreen, qOverload<>(&QTimer::start));
    connect(qApp, &QGuiApplication::screenRemoved, m_followScreen, qOverload<>(&QTimer::start));
    // Another panel's reservation narrower than ours leaves the work area as
    // it was: the clients and their struts are watched as well, and the
    // root's size and monitors, which Qt may report late or not at all.
    if (X11RootWatch *watch = m_services.watch) {
        connect(watch, &X11RootWatch::strutsChanged, m_followScreen, qOverload<>(&QTimer::start));
        connect(watch, &X11RootWatch::screensChanged, m_followScreen, qOverload<>(&QTimer::start));
    }
    m_deleteStrut = new QTimer(this);
    m_deleteStrut->setSingleShot(true);
    m_deleteStrut->setInterval(StrutDeleteDelay);
    connect(m_deleteStrut, &QTimer::timeout, this, [this] {
        if (m_strut && m_strut->isEmpty())
            deleteWindowStrut(this);
    });
    // A window manager that keeps windows out of every reservation, the
    // bar's own included, moves the bar inward once it reserves its column,
    // and Qt may not hear of it; nor of a frame that comes without a move:
    // the bar looks where its frame is.
    m_checkPlace = new QTimer(this);
    m_checkPlace->setSingleShot(true);
    m_checkPlace->setInterval(PlaceCheckDelay);
    connect(m_checkPlace, &QTimer::timeout, this, &TfrmLaunch::keepPlace);

    // While a launched program starts, the pointer over the bar is busy.
    connect(&m_services.feedback, &StartupFeedback::busyChanged, this, [this](bool busy) {
        if (busy)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    });
}

void TfrmLaunch::createComponents()
{
    // In the order of the form: the stacking and the tab order follow it.
    // Positions are client coordinates; the slots and the controls below them
    // are laid out again at creation.
    pnlTime = new Panel(this);
    pnlTime->setObjectName(QStringLiteral("pnlTime"));
    pnlTime->setGeometry(3, 232, 45, 34);
    pnlTime->setInnerBevel(Panel::Bevel::Lowered);

    lblTime = new QLabel(QString(), pnlTime);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setGeometry(2, 2, 41, 30);
    lblTime->setAlignment(Qt::AlignCenter);
    lblTime->setWordWrap(true);
    lblTime->setFont(formFont(FontFace::Serif, 9));
    lblTime->setAccessibleName(QStringLiteral("Clock"));

    btnControl = new QPushButton(QStringLiteral("Control"), this);
    btnControl->setObjectName(QStringLiteral("btnControl"));
    btnControl->setGeometry(2, 200, 46, 20);
    btnControl->setToolTip(QStringLiteral("Control panel"));
    btnControl->setFont(formFont(FontFace::Serif, 11));

    auto *panel = new Panel(this);
    panel->setObjectName(QStringLiteral("pnlIcon0"));
    panel->setGeometry(6, 0, 38, 38);
    auto *image = new ImageBox(panel);
    image->setObjectName(QStringLiteral("imgIcon0"));
    image->setGeometry(3, 3, 32, 32);
    image->setAutoSize(true);
    m_panels.push_back(panel);
    m_images.push_back(image);

    const auto scrollButton = [this](const char *name, int left, const char *hint, bool up) {
        auto *button = new SpeedButton(this);
        button->setObjectName(QLatin1StringView(name));
        button->setGeometry(left, 168, 20, 20);
        button->setToolTip(QLatin1StringView(hint));
        button->setAccessibleName(QLatin1StringView(hint));
        button->setIcon(artwork::scrollGlyph(up));
        return button;
    };
    sbtnDown = scrollButton("sbtnDown", 5, "Scroll down", false);
    sbtnDown->setEnabled(false);
    sbtnUp = scrollButton("sbtnUp", 25, "Scroll up", true);
    connectSlot(panel, image);
}

void TfrmLaunch::watchPrimaryScreen(QScreen *screen)
{
    disconnect(m_screenGeometry);
    disconnect(m_screenWorkArea);
    if (screen) {
        m_screenGeometry = connect(screen, &QScreen::geometryChanged, m_followScreen,
                                   qOverload<>(&QTimer::start));
        m_screenWorkArea = connect(screen, &QScreen::availableGeometryChanged, m_followScreen,
                                   qOverload<>(&QTimer::start));
    }
    m_followScreen->start();
}

TfrmLaunch::~TfrmLaunch() = default;

void TfrmLaunch::filterToolTips(QWidget *root)
{
    // The bar's own widgets only: a window made on the bar (a box, a dialog)
    // shows its hints whatever the bar's option.
    root->installEventFilter(this);
    for (QWidget *child : root->findChildren<QWidget *>())
        if (child->window() == this)
            child->installEventFilter(this);
}

QRect TfrmLaunch::availableGeometry() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 640, 480);
    // The work area without the bar's own reservation: counting it would move
    // the bar inward by its own width. The reservations are device pixels.
    const ScreenScale scale = scaleOf(screen);
    if (const auto area = workAreaWithoutOwnStrut(this, scale.device(screen->geometry())))
        return scale.logical(*area);
    return screen->availableGeometry();
}

Panel *TfrmLaunch::slotPanel(int k) const
{
    return m_panels.at(std::size_t(k));
}

ImageBox *TfrmLaunch::slotImage(int k) const
{
    return m_images.at(std::size_t(k));
}

void TfrmLaunch::connectSlot(Panel *panel, ImageBox *image)
{
    // The keyboard and assistive tools reach the slot too (eventFilter).
    makeSlotAccessible(panel);
    panel->installEventFilter(this);
    for (MouseWidget *sender :
         { static_cast<MouseWidget *>(panel), static_cast<MouseWidget *>(image) }) {
        guardedConnect(sender, &MouseWidget::mouseDown, this,
                       [this, sender](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                           m_pressedOn = sender;
                           pnlIcon0MouseDown(sender, b, s, x, y);
                       });
        guardedConnect(sender, &MouseWidget::mouseMove, this,
                       [this, sender](Qt::KeyboardModifiers s, int x, int y) {
                           MouseWidget *from = capturedSender(sender, x, y);
                           pnlIcon0MouseMove(from, s, x, y);
                       });
        guardedConnect(sender, &MouseWidget::mouseUp, this,
                       [this, sender](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                           MouseWidget *from = capturedSender(sender, x, y);
                           m_pressedOn = nullptr;
                           pnlIcon0MouseUp(from, b, s, x, y);
                       });
    }
}

MouseWidget *TfrmLaunch::capturedSender(MouseWidget *sender, int &x, int &y) const
{
    if (!m_pressedOn || m_pressedOn == sender || m_pressedOn->parentWidget() != sender)
        return sender;
    const QPoint at = m_pressedOn->mapFromParent(QPoint(x, y));
    x = at.x();
    y = at.y();
    return m_pressedOn;
}

void TfrmLaunch::createSlot(int k, int top)
{
    auto *panel = new Panel(this);
    panel->setGeometry(6, top, 38, 38);
    panel->setObjectName(QStringLiteral("pnlIcon%1").arg(k));
    auto *image = new ImageBox(panel);
    image->setGeometry(3, 3, 32, 32);
    image->setObjectName(QStringLiteral("imgIcon%1").arg(k));
    connectSlot(panel, image);
    filterToolTips(panel);
    // Tab: Control, the slots from the top, then the scroll buttons.
    setTabOrder(m_panels.back(), panel);
    panel->show();
    m_panels.push_back(panel);
    m_images.push_back(image);
}

void TfrmLaunch::FormCreate()
{
    const QRect available = availableGeometry();
    // The bar keeps the screen height until the layout below the slots is done.
    m_layoutHeight = available.height();
    guarded([&] {
        const int lastSlot = std::max(bar::lastSlotFor(available.height()), 0);
        const bar::BarModel::Startup startup = m_model.start(lastSlot).orThrow();
        if (!startup.problem)
            m_desktop.warning(this, startup.problem.error().message());

        // On X11 the window manager is asked once the bar is mapped (showEvent):
        // a window mapped on top stays there under some window managers.
        if (m_model.state().KeepOnTop && !onX11())
            setKeepOnTop(true);
        m_reserveEdge = m_model.state().KeepOnTop;

        for (int i = 0; i < int(startup.fills.size()); ++i) {
            showSlot(i);
            showIconWarning(startup.fills[std::size_t(i)]);
            if (i < lastSlot)
                createSlot(i + 1, m_panels[std::size_t(i)]->y() + bar::SlotPitch);
        }
        startup.item.orThrow();

        layOutBelowSlots(lastSlot);
        Timer1Timer();
    });
}

void TfrmLaunch::showSlot(int k)
{
    ImageBox *image = m_images[std::size_t(k)];
    const qint32 itemNumber = m_model.window().itemOf(k);
    image->setPicture(m_model.icon(k));
    setSlotTexts(image, m_model.state().Items[std::size_t(k)], itemNumber);
}

void TfrmLaunch::showIconWarning(const Status &icon)
{
    if (!icon)
        m_desktop.warning(nullptr, icon.error().message());
}

void TfrmLaunch::layOutBelowSlots(int lastSlot)
{
    const bar::Layout layout = bar::layoutBelow(lastSlot);
    sbtnDown->move(sbtnDown->x(), layout.scrollTop);
    sbtnUp->move(sbtnUp->x(), layout.scrollTop);
    btnControl->move(btnControl->x(), layout.controlTop);
    pnlTime->move(pnlTime->x(), layout.timeTop);
    m_layoutHeight = layout.height;
}

void TfrmLaunch::fitSlotsToFrame(int frameHeight, const QRect &available)
{
    // A creation that stopped early keeps the design layout.
    if (!m_model.complete())
        return;
    // At most the slots of start-up; as many as the screen has room for.
    const int last = m_model.state().LastSlot;
    const int fitted = bar::lastSlotForFrame(m_model.startLastSlot(), frameHeight, available);
    if (fitted == last)
        return;
    const std::vector<bar::SlotFill> fills = m_model.fitColumn(fitted);
    while (slotCount() > fitted + 1) {
        // Not from inside a slot's own event: nothing of it runs any more.
        delete m_panels.back(); // with its image
        m_panels.pop_back();
        m_images.pop_back();
    }
    layOutBelowSlots(fitted);
    // Slots that come back show the items that follow, as the column is now.
    Status failure;
    for (int k = last + 1; k <= fitted; ++k) {
        createSlot(k, m_panels[std::size_t(k) - 1]->y() + bar::SlotPitch);
        showSlot(k);
        const bar::SlotFill &fill = fills[std::size_t(k - last - 1)];
        showIconWarning(fill.icon);
        if (failure.ok() && !fill.item.ok())
            failure = fill.item;
    }
    failure.orThrow();
}

void TfrmLaunch::showBar()
{
    applyPlacement();
    show();
}

void TfrmLaunch::applyPlacement()
{
    const QRect available = availableGeometry();
    const QMargins frame = isVisible() ? frameMargins() : QMargins();
    const int frameHeight = frame.top() + frame.bottom();
    // A frame taller than the layout allows for, or a shorter screen, would
    // push the controls below the slots off the screen: the bar then has
    // fewer slots, and gets them back when there is room again.
    fitSlotsToFrame(frameHeight, available);
    const int outerHeight = bar::heightForFrame(m_layoutHeight, frameHeight, available);
    // Wide side borders grow the frame; the client keeps its width.
    const int outerWidth = bar::widthForFrame(frame.left() + frame.right());
    const QRect outer
        = bar::placement(m_model.state().BarOnLeft, available, outerWidth, outerHeight);
    if (outer != m_placed) {
        m_placeAgain = MaxPlaceAgain;
        m_lastRequest.reset();
        watchPlace();
    }
    setFixedSize(std::max(outer.width() - frame.left() - frame.right(), 30),
                 outer.height() - frameHeight);
    // Qt places the frame by the frame it knows, which may be older than the
    // window manager's word (or a dock's lost frame).
    const QMargins known = isVisible() ? frameMarginsOf(this) : QMargins();
    move(outer.topLeft() + QPoint(frame.left() - known.left(), frame.top() - known.top()));
    // Qt places a dock by the frame it had.
    if (QScreen *screen = QGuiApplication::primaryScreen(); m_asDock && screen)
        requestFramePosition(this, scaleOf(screen).device(outer).topLeft());
    m_appliedFrame = frame;
    m_placed = outer;
    updateEdgeReservation();
}

void TfrmLaunch::updateEdgeReservation()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !isVisible())
        return;
    bar::Strut strut;
    if (m_reserveEdge) {
        // The reservation is in device pixels, and ends at the bar's own
        // monitor, whatever tells the monitors.
        const ScreenScale scale = scaleOf(screen);
        QList<QRect> monitors;
        for (const QScreen *each : QGuiApplication::screens())
            monitors << scaleOf(each).device(each->geometry());
        if (const auto x11 = x11Monitors())
            monitors = *x11;
        const QRect outer = scale.device(m_placed);
        const QRect own = bar::monitorOf(outer, monitors, scale.device(screen->geometry()));
        strut = bar::barStrut(m_model.state().BarOnLeft, outer, own, monitors,
                              x11RootSize().value_or(own.size()));
    }
    // Nothing to end where nothing was reserved.
    if (m_strut == strut || (!m_strut && strut.isEmpty()))
        return;
    if (setWindowStrut(this, strut)) {
        m_strut = strut;
        if (!strut.isEmpty()) {
            m_placeAgain = MaxPlaceAgain;
            m_lastRequest.reset();
            watchPlace();
        }
        // Zeros first, for the window managers that only see a change; then
        // no reservation at all.
        if (strut.isEmpty())
            m_deleteStrut->start();
        else
            m_deleteStrut->stop();
        // Without a reservation the bar is a normal window again, mapped
        // anew: some managers lose the frame of a dock that turns normal.
        if (strut.isEmpty() && m_asDock && setDockType(this, false)) {
            m_asDock = false;
            QTimer::singleShot(0, this, [this] {
                if (!isVisible() || m_asDock)
                    return;
                hide();
                show();
            });
        }
    }
}

QMargins TfrmLaunch::frameMargins()
{
    // A dock has no frame; Qt may still count the one it had.
    if (m_asDock)
        return QMargins();
    // On X11 as the window manager tells it now: Qt may have read the frame
    // before the window manager gave its extents, and keep that.
    QScreen *screen = QGuiApplication::primaryScreen();
    if (const auto extents = x11FrameExtents(this); extents && screen) {
        const qreal ratio = screen->devicePixelRatio();
        const auto logical = [ratio](int device) { return int(std::ceil(device / ratio - 1e-6)); };
        return QMargins(logical(extents->left()), logical(extents->top()),
                        logical(extents->right()), logical(extents->bottom()));
    }
    return frameMarginsOf(this);
}

void TfrmLaunch::watchPlace()
{
    m_placeChecks = PlaceChecks;
    m_checkPlace->start();
}

void TfrmLaunch::keepPlace()
{
    if (!isVisible())
        return;
    if (m_placeChecks > 0) {
        --m_placeChecks;
        m_checkPlace->start();
    }
    // The frame may come or change without a move that Qt reports.
    if (frameMargins() != m_appliedFrame) {
        guarded([this] { applyPlacement(); });
        return;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!m_reserveEdge || !screen)
        return;
    const QPoint wanted = scaleOf(screen).device(m_placed).topLeft();
    const std::optional<QPoint> frame = x11FramePosition(this);
    if (!frame || *frame == wanted)
        return;
    // Asked again as a pager would; where the window manager refuses that
    // too, the bar becomes a dock while it reserves its column, which such
    // managers leave inside its own reservation. Made a dock once mapped, it
    // keeps its frame and caption.
    // A manager that takes the request for the client's corner rather than
    // the frame's gets a request corrected by how far it missed.
    QPoint request = wanted;
    if (m_placeAgain > 0) {
        --m_placeAgain;
        if (m_lastRequest)
            request = *m_lastRequest + (wanted - *frame);
    } else if (!m_asDock) {
        m_asDock = setDockType(this, true);
        m_placeAgain = MaxPlaceAgain;
        // Without its frame, which such managers take from a dock.
        QTimer::singleShot(0, this, [this] { guarded([this] { applyPlacement(); }); });
    } else {
        return;
    }
    requestFramePosition(this, request);
    m_lastRequest = request;
    if (m_placeChecks == 0)
        watchPlace();
}

void TfrmLaunch::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    clearWindowCaption(this, appTitle());
    // The window manager frames the window after it is shown; Qt names a new
    // native window once it is mapped. A bar stands on every desktop and is
    // no task.
    QTimer::singleShot(0, this, [this] {
        guarded([this] {
            clearWindowCaption(this, appTitle());
            requestPanelWindow(this);
            // Keep on top from the settings, asked for once the window is
            // mapped, so that every window manager also lets it go again.
            if (m_model.state().KeepOnTop)
                requestStayOnTop(this, true);
            applyPlacement();
            // The window manager frames the window a while after mapping.
            watchPlace();
        });
    });
}

void TfrmLaunch::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (!isVisible())
        return;
    if (frameMargins() != m_appliedFrame)
        QTimer::singleShot(0, this, [this] { guarded([this] { applyPlacement(); }); });
}

void TfrmLaunch::moveToSide(bool onLeft)
{
    m_model.setBarOnLeft(onLeft);
    applyPlacement();
}

void TfrmLaunch::applyControlOptions(const BarOptions &options)
{
    for (const ControlEffect &effect : m_model.applyOptions(options)) {
        switch (effect.kind) {
        case ControlEffect::Kind::MoveToSide:
            moveToSide(effect.on);
            break;
        case ControlEffect::Kind::KeepOnTop:
            setKeepOnTop(effect.on);
            break;
        case ControlEffect::Kind::HintDisplay:
            setShowHints(effect.on);
            break;
        case ControlEffect::Kind::IconDirWarning:
            m_desktop.warning(this, QString::fromUtf16(IconDirWarning));
            break;
        }
    }
}

void TfrmLaunch::setKeepOnTop(bool onTop)
{
    m_reserveEdge = onTop;
    // On X11 the window manager is asked directly; Qt's flag would make a new
    // native window.
    if (requestStayOnTop(this, onTop)) {
        updateEdgeReservation();
        return;
    }
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        show();
        m_strut.reset(); // a new native window has no reservation yet
        applyPlacement();
    }
}

void TfrmLaunch::setShowHints(bool show)
{
    m_model.setShowHints(show);
}

bool TfrmLaunch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto found = std::find(m_panels.begin(), m_panels.end(), watched);
        if (found != m_panels.end()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const int k = int(found - m_panels.begin());
            bool handled = true;
            guarded([&] {
                switch (slotKeyAction(key->key(), key->modifiers())) {
                case SlotKeyAction::Launch:
                    launchSlot(k);
                    break;
                case SlotKeyAction::Properties:
                    editSlot(k);
                    break;
                case SlotKeyAction::Previous:
                    if (k > 0)
                        m_panels[std::size_t(k) - 1]->setFocus(Qt::BacktabFocusReason);
                    break;
                case SlotKeyAction::Next:
                    if (k + 1 < slotCount())
                        m_panels[std::size_t(k) + 1]->setFocus(Qt::TabFocusReason);
                    break;
                case SlotKeyAction::None:
                    handled = false;
                    break;
                }
            });
            if (handled)
                return true;
        }
    }
    if (event->type() == QEvent::ToolTip && !m_model.state().ShowHints && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == this || isAncestorOf(widget))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmLaunch::Timer1Timer()
{
    lblTime->setText(clockText(QDateTime::currentDateTime(), QLocale::system()));
    lblTime->setAccessibleDescription(lblTime->text());
}

void TfrmLaunch::showScroll(Result<bar::BarModel::Scroll> scrolled)
{
    const bar::BarModel::Scroll scroll = std::move(scrolled).orThrow();
    if (!scroll.moved)
        return;
    for (int k = 0; k < slotCount(); ++k)
        showSlot(k);
    // A value that does not parse leaves the exposed slot empty; the rest of
    // the click completes, and then the error is reported.
    showIconWarning(scroll.fill.icon);
    sbtnDown->setEnabled(m_model.window().downEnabled());
    scroll.fill.item.orThrow();
}

void TfrmLaunch::sbtnUpClick()
{
    showScroll(m_model.scrollUp());
}

void TfrmLaunch::sbtnDownClick()
{
    showScroll(m_model.scrollDown());
}

void TfrmLaunch::btnControlClick()
{
    if (!m_askControl)
        return;
    if (const std::optional<BarOptions> chosen
        = m_askControl(m_model.state(), dialogPlace(60, 450, 138).topLeft()))
        applyControlOptions(*chosen);
}

TfrmLaunch::Slot TfrmLaunch::ResolveSlot(QObject *sender) const
{
    const int index = slotIndexOf(sender->objectName()).orThrow();
    if (index < 0 || index >= slotCount())
        throw RangeError();
    return { m_panels[std::size_t(index)], m_images[std::size_t(index)], index };
}

void TfrmLaunch::setLook(const Slot &slot, SlotLook look)
{
    const bool pressed = look == SlotLook::Pressed;
    slot.panel->setOuterBevel(pressed ? Panel::Bevel::Lowered : Panel::Bevel::Raised);
    slot.image->move(pressed ? 4 : 3, pressed ? 4 : 3);
    slot.panel->repaint();
}

void TfrmLaunch::pnlIcon0MouseDown(QObject *sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                   int)
{
    const Slot slot = ResolveSlot(sender);
    captureMouse(slot.panel);
    setLook(slot, m_model.pressDown(slot.index));
}

void TfrmLaunch::pnlIcon0MouseMove(QObject *sender, Qt::KeyboardModifiers, int x, int y)
{
    const Slot slot = ResolveSlot(sender);
    const Panel *panel = slot.panel;
    if (const auto look = m_model.pressMove(slot.index, x, y, panel->width(), panel->height()))
        setLook(slot, *look);
}

void TfrmLaunch::pnlIcon0MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers,
                                 int, int)
{
    releaseMouseCapture();
    const Slot slot = ResolveSlot(sender);
    if (!m_model.pressUp(slot.index))
        return;
    setLook(slot, SlotLook::Released);
    if (button == Qt::LeftButton)
        launchSlot(slot.index);
    else if (button == Qt::RightButton)
        editSlot(slot.index);
}

void TfrmLaunch::launchSlot(int k)
{
    const LaunchItem item = m_model.state().Items[std::size_t(k)];
    std::optional<QString> typed;
    if (item.AskParams)
        typed = m_desktop.inputBox(this, QStringLiteral("Parameters"),
                                   QStringLiteral("Enter parameters:"), QString());
    const SplitCommand command = bar::launchCommand(item, typed);
    LaunchProgram(m_desktop, m_services.feedback, command.program, command.parameters, item.WorkDir,
                  item.Name, item.IconFile);
}

QRect TfrmLaunch::dialogPlace(int leftOnLeftSide, int rightOffset, int top) const
{
    const QRect available = availableGeometry();
    const int left = m_model.state().BarOnLeft ? leftOnLeftSide : available.width() - rightOffset;
    return QRect(available.left() + left, available.top() + top, 0, 0);
}

void TfrmLaunch::editSlot(int k)
{
    askAndStore(k, m_model.state().Items[std::size_t(k)], m_model.icon(k));
}

void TfrmLaunch::dropOnSlot(int k, const QList<QUrl> &urls)
{
    if (k < 0 || k >= slotCount())
        return;
    const Result<props::DropChoice> chosen = props::chooseDroppedFile(urls);
    if (!chosen) {
        m_desktop.error(this, chosen.error().message());
        return;
    }
    const props::DropChoice &choice = *chosen;
    if (choice.path.isEmpty())
        return;
    if (!choice.note.isEmpty())
        m_desktop.warning(this, choice.note);
    const std::optional<props::DroppedFile> file = props::examineDroppedFile(choice.path);
    if (!file)
        throw FileOpenError(choice.path);
    const LaunchItem item = props::dropItem(*file, messagesLocale());
    askAndStore(k, item, props::dropIcon(item));
}

void TfrmLaunch::askAndStore(int k, const LaunchItem &item, const Icon &icon)
{
    if (!m_askProperties)
        return;
    const std::optional<props::Edited> edited
        = m_askProperties(item, icon, dialogPlace(60, 480, 100).topLeft());
    if (!edited)
        return;
    const Status stored = m_model.storeItem(k, edited->item, edited->icon);
    showSlot(k);
    stored.orThrow();
}

void TfrmLaunch::FormClose()
{
    m_model.close(m_runHistory.stringList()).orThrow();
}

void TfrmLaunch::closeEvent(QCloseEvent *event)
{
    bool ended = false;
    guarded([&] {
        try {
            FormClose();
        } catch (const Dismissed &) {
            // A termination found the settings folder locked by another
            // program: it ends the program without the close writes.
        }
        ended = true;
    });
    event->setAccepted(ended);
}

} // namespace quorv
