#include "gui/bar/frmlaunch.h"
#include "gui/kit/reporting.h"

#include "gui/kit/artwork.h"
#include "base/bar/clock.h"
#include "base/icons/iconstore.h"
#include "base/launch/launcher.h"
#include "base/profile/settings.h"
#include "gui/dialogs/frmcontrol.h"
#include "gui/dialogs/frmprops.h"
#include "base/core/checked.h"
#include "gui/kit/components.h"
#include "gui/kit/desktop.h"
#include "gui/kit/formtable.h"
#include "gui/kit/guard.h"
#include "gui/kit/slotaccess.h"
#include "base/core/settingsdir.h"
#include "base/core/text.h"
#include "gui/kit/widgetsupport.h"
#include "gui/kit/x11window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace quorv {

namespace {

constexpr int HelpContext = 10;
constexpr int ClockInterval = 15000;

// The bar's declared components. Positions are client coordinates.
constexpr ComponentRow BarComponents[] = {
    { ComponentKind::Panel, u"pnlTime", u"", 3, 232, 45, 34 },
    { ComponentKind::Label, u"lblTime", u"pnlTime", 2, 2, 41, 30 },
    { ComponentKind::PushButton, u"btnControl", u"", 2, 200, 46, 20, u"Control", u"Control panel" },
    { ComponentKind::Panel, u"pnlIcon0", u"", 6, 0, 38, 38 },
    { ComponentKind::Image, u"imgIcon0", u"pnlIcon0", 3, 3, 32, 32 },
    { ComponentKind::SpeedButton, u"sbtnDown", u"", 5, 168, 20, 20, u"", u"Scroll down" },
    { ComponentKind::SpeedButton, u"sbtnUp", u"", 25, 168, 20, 20, u"", u"Scroll up" },
};

// A slot image as the icon store sees it.
class SlotImageRef final : public SlotPicture
{
public:
    explicit SlotImageRef(ImageBox *box)
        : m_box(box)
    {
    }
    qint32 itemNumber() const override { return m_box->tag(); }
    Icon picture() const override { return m_box->picture(); }
    void setPicture(const Icon &icon) override { m_box->setPicture(icon); }

private:
    ImageBox *m_box;
};

QMargins frameMarginsOf(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

} // namespace

TfrmLaunch::TfrmLaunch(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLaunch"));
    setWindowTitle(QString());
    setFont(formFont(FontFace::Serif, 13));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    resize(104, 290);

    buildForm(this, BarComponents);
    pnlTime = component<Panel>(this, u"pnlTime"_qs);
    pnlTime->setInnerBevel(Panel::Bevel::Lowered);
    lblTime = component<QLabel>(this, u"lblTime"_qs);
    lblTime->setAlignment(Qt::AlignCenter);
    lblTime->setWordWrap(true);
    lblTime->setFont(formFont(FontFace::Serif, 9));
    lblTime->setAccessibleName(QStringLiteral("Clock"));
    btnControl = component<QPushButton>(this, u"btnControl"_qs);
    btnControl->setFont(formFont(FontFace::Serif, 11));
    sbtnDown = component<SpeedButton>(this, u"sbtnDown"_qs);
    sbtnDown->setIcon(artwork::scrollGlyph(false));
    sbtnDown->setEnabled(false);
    sbtnUp = component<SpeedButton>(this, u"sbtnUp"_qs);
    sbtnUp->setIcon(artwork::scrollGlyph(true));
    m_panels.push_back(component<Panel>(this, u"pnlIcon0"_qs));
    m_images.push_back(component<ImageBox>(this, u"imgIcon0"_qs));
    m_images[0]->setAutoSize(true);
    m_images[0]->setTag(0);
    connectSlot(m_panels[0], m_images[0]);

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
                   [this] { desktop().showHelp(this, HelpRequest::forContext(HelpContext)); });

    // Hints off: the tool-tip events of the bar and its controls are filtered.
    qApp->installEventFilter(this);
}

TfrmLaunch::~TfrmLaunch()
{
    qApp->removeEventFilter(this);
}

QRect TfrmLaunch::availableGeometry() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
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
    for (MouseWidget *sender :
         { static_cast<MouseWidget *>(panel), static_cast<MouseWidget *>(image) }) {
        guardedConnect(sender, &MouseWidget::mouseDown, this,
                       [this, sender](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                           pnlIcon0MouseDown(sender, b, s, x, y);
                       });
        guardedConnect(sender, &MouseWidget::mouseMove, this,
                       [this, sender](Qt::KeyboardModifiers s, int x, int y) {
                           pnlIcon0MouseMove(sender, s, x, y);
                       });
        guardedConnect(sender, &MouseWidget::mouseUp, this,
                       [this, sender](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
                           pnlIcon0MouseUp(sender, b, s, x, y);
                       });
    }
}

void TfrmLaunch::createSlot(int k, int top)
{
    auto *panel = new Panel(this);
    panel->setGeometry(6, top, 38, 38);
    panel->setObjectName(QStringLiteral("pnlIcon%1").arg(k));
    auto *image = new ImageBox(panel);
    image->setGeometry(3, 3, 32, 32);
    image->setTag(m_window.itemOf(k));
    image->setObjectName(QStringLiteral("imgIcon%1").arg(k));
    connectSlot(panel, image);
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
        const SettingsFile::BarStartup startup = SettingsFile().readBarStartup(lastSlot);

        m_state.BarOnLeft = startup.options.BarOnLeft;
        if (startup.options.KeepOnTop)
            setKeepOnTop(true);
        m_state.KeepOnTop = startup.options.KeepOnTop;
        m_state.ShowHints = startup.options.ShowHints;

        const CompletedIconDir iconDir
            = completeIconDir(startup.options.IconDir, settingsDirectory());
        m_state.IconDir = iconDir.dir;
        if (iconDir.changed)
            m_state.SettingsChanged = true;

        m_state.LastSlot = checkedCast<qint16>(lastSlot);
        m_window = SlotWindow { 0, lastSlot + 1 };

        for (int i = 0; i <= lastSlot; ++i) {
            m_state.Items[std::size_t(i)] = ParseLaunchItem(startup.itemValues.value(i));
            setSlotTexts(m_images[std::size_t(i)], m_state.Items[std::size_t(i)],
                         m_window.itemOf(i));
            SlotImageRef ref(m_images[std::size_t(i)]);
            LoadSlotIcon(ref, m_state.Items[std::size_t(i)], m_state.IconDir);
            if (i < lastSlot)
                createSlot(i + 1, m_panels[std::size_t(i)]->y() + bar::SlotPitch);
        }

        layOutBelowSlots(lastSlot);
        Timer1Timer();
    });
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
    const int last = m_state.LastSlot;
    if (last < 0 || slotCount() != last + 1)
        return;
    const int fitted = bar::lastSlotForFrame(last, frameHeight, available);
    if (fitted == last)
        return;
    for (int k = last; k > fitted; --k) {
        // Not from inside a slot's own event: nothing of it runs any more.
        delete m_panels.back(); // with its image
        m_panels.pop_back();
        m_images.pop_back();
        m_state.Items[std::size_t(k)] = LaunchItem();
    }
    m_state.LastSlot = checkedCast<qint16>(fitted);
    m_window.count = fitted + 1;
    layOutBelowSlots(fitted);
}

void TfrmLaunch::showBar()
{
    applyPlacement();
    show();
}

void TfrmLaunch::applyPlacement()
{
    const QRect available = availableGeometry();
    const QMargins frame = isVisible() ? frameMarginsOf(this) : QMargins();
    const int frameHeight = frame.top() + frame.bottom();
    // A frame taller than the layout allows for would push the controls below
    // the slots off the screen: the bar then has fewer slots.
    fitSlotsToFrame(frameHeight, available);
    const int outerHeight = bar::heightForFrame(m_layoutHeight, frameHeight, available);
    const QRect outer = bar::placement(m_state.BarOnLeft, available, outerHeight);
    setFixedSize(std::max(outer.width() - frame.left() - frame.right(), 30),
                 outer.height() - frameHeight);
    move(outer.topLeft());
    m_appliedFrame = frame;
}

void TfrmLaunch::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    clearWindowCaption(this);
    // The window manager frames the window after it is shown; Qt names a new
    // native window once it is mapped.
    QTimer::singleShot(0, this, [this] {
        guarded([this] {
            clearWindowCaption(this);
            applyPlacement();
        });
    });
}

void TfrmLaunch::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible() && frameMarginsOf(this) != m_appliedFrame)
        QTimer::singleShot(0, this, [this] { guarded([this] { applyPlacement(); }); });
}

void TfrmLaunch::moveToSide(bool onLeft)
{
    m_state.BarOnLeft = onLeft;
    applyPlacement();
}

void TfrmLaunch::setKeepOnTop(bool onTop)
{
    // On X11 the window manager is asked directly; Qt's flag would make a new
    // native window.
    if (requestStayOnTop(this, onTop))
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        show();
        applyPlacement();
    }
}

void TfrmLaunch::setShowHints(bool show)
{
    m_state.ShowHints = show;
}

bool TfrmLaunch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_state.ShowHints && watched->isWidgetType()) {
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

void TfrmLaunch::loadExposedSlot(int k, qint32 itemNumber)
{
    // A value that does not parse must not leave the slot showing its
    // neighbour's item under the new ItemNumber: the slot shows an empty item,
    // the rest of the click completes, and then the error is reported.
    std::exception_ptr failure;
    LaunchItem item;
    try {
        item = ParseLaunchItem(SettingsFile().readItemValue(itemNumber));
    } catch (const Error &) {
        failure = std::current_exception();
        item = LaunchItem();
    }
    LaunchItem &slot = m_state.Items[std::size_t(k)];
    slot = item;
    setSlotTexts(m_images[std::size_t(k)], slot, itemNumber);
    SlotImageRef ref(m_images[std::size_t(k)]);
    LoadSlotIcon(ref, slot, m_state.IconDir);
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmLaunch::sbtnUpClick()
{
    const int last = m_state.LastSlot;
    if (last < 0 || slotCount() != last + 1)
        return;
    m_window.up();
    for (int k = 0; k < last; ++k) {
        m_images[std::size_t(k)]->setPicture(m_images[std::size_t(k) + 1]->picture());
        m_state.Items[std::size_t(k)] = m_state.Items[std::size_t(k) + 1];
        m_images[std::size_t(k)]->setTag(m_window.itemOf(k));
        setSlotTexts(m_images[std::size_t(k)], m_state.Items[std::size_t(k)],
                     m_window.itemOf(k));
    }
    m_images[std::size_t(last)]->setTag(m_window.itemOf(last));
    std::exception_ptr failure;
    try {
        loadExposedSlot(last, m_window.itemOf(last));
    } catch (...) {
        failure = std::current_exception();
    }
    sbtnDown->setEnabled(m_window.downEnabled());
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmLaunch::sbtnDownClick()
{
    const int last = m_state.LastSlot;
    if (last < 0 || slotCount() != last + 1 || !m_window.downEnabled())
        return;
    m_window.down();
    for (int k = last; k >= 1; --k) {
        m_images[std::size_t(k)]->setPicture(m_images[std::size_t(k) - 1]->picture());
        m_state.Items[std::size_t(k)] = m_state.Items[std::size_t(k) - 1];
        setSlotTexts(m_images[std::size_t(k)], m_state.Items[std::size_t(k)],
                     m_window.itemOf(k));
        m_images[std::size_t(k)]->setTag(m_window.itemOf(k));
    }
    m_images[0]->setTag(m_window.first);
    std::exception_ptr failure;
    try {
        loadExposedSlot(0, m_window.first);
    } catch (...) {
        failure = std::current_exception();
    }
    sbtnDown->setEnabled(m_window.downEnabled());
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmLaunch::btnControlClick()
{
    if (m_control)
        m_control->open(*this);
}

TfrmLaunch::Slot TfrmLaunch::ResolveSlot(QObject *sender) const
{
    const int index = slotIndexOf(sender->objectName());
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
    setLook(slot, slotPressDown(m_state.Items[std::size_t(slot.index)]));
}

void TfrmLaunch::pnlIcon0MouseMove(QObject *sender, Qt::KeyboardModifiers, int x, int y)
{
    const Slot slot = ResolveSlot(sender);
    const Panel *panel = slot.panel;
    if (const auto look = slotPressMove(m_state.Items[std::size_t(slot.index)], x, y,
                                        panel->width(), panel->height()))
        setLook(slot, *look);
}

void TfrmLaunch::pnlIcon0MouseUp(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers,
                                 int, int)
{
    releaseMouseCapture();
    const Slot slot = ResolveSlot(sender);
    if (!slotPressUp(m_state.Items[std::size_t(slot.index)]))
        return;
    setLook(slot, SlotLook::Released);
    if (button == Qt::LeftButton)
        launchSlot(slot.index);
    else if (button == Qt::RightButton)
        editSlot(slot.index);
}

void TfrmLaunch::launchSlot(int k)
{
    const LaunchItem item = m_state.Items[std::size_t(k)];
    SplitCommand command = SplitCommandLine(item.Command);
    if (item.AskParams) {
        const std::optional<QString> answer = desktop().inputBox(
            this, QStringLiteral("Parameters"), QStringLiteral("Enter parameters:"), QString());
        command.parameters
            = cutText(command.parameters + QLatin1Char(' ') + answer.value_or(QString()), 80);
    }
    LaunchProgram(command.program, command.parameters, item.WorkDir, item.Name);
}

QRect TfrmLaunch::dialogPlace(int leftOnLeftSide, int rightOffset, int top) const
{
    const QRect available = availableGeometry();
    const int left = m_state.BarOnLeft ? leftOnLeftSide : available.width() - rightOffset;
    return QRect(available.left() + left, available.top() + top, 0, 0);
}

void TfrmLaunch::editSlot(int k)
{
    if (!m_props)
        return;
    ImageBox *image = m_images[std::size_t(k)];
    const LaunchItem &current = m_state.Items[std::size_t(k)];

    m_props->move(dialogPlace(60, 480, 100).topLeft());
    m_props->edtName->setText(current.Name);
    m_props->edtCommand->setText(current.Command);
    m_props->edtIconFile->setText(current.IconFile);
    m_props->edtWrkDir->setText(current.WorkDir);
    m_props->setIconIndex(current.IconIndex);
    m_props->imgIcon->setPicture(image->picture());
    m_props->chkParams->setChecked(current.AskParams);

    if (desktop().execModal(m_props) != QDialog::Accepted)
        return;

    // Read back into a copy first, so that a range error leaves the record whole.
    LaunchItem edited = current;
    edited.Command = cutText(m_props->edtCommand->text(), LaunchItem::CommandMax);
    edited.IconFile = cutText(m_props->edtIconFile->text(), LaunchItem::IconFileMax);
    edited.IconIndex = checkedCast<qint16>(m_props->iconIndex());
    edited.WorkDir = cutText(m_props->edtWrkDir->text(), LaunchItem::WorkDirMax);
    edited.Name = cutText(m_props->edtName->text(), LaunchItem::NameMax);
    edited.AskParams = m_props->chkParams->isChecked();
    m_state.Items[std::size_t(k)] = edited;

    setSlotTexts(image, edited, image->tag());
    const QString value = FormatLaunchItem(edited);
    SlotImageRef ref(image);
    StoreSlotIcon(ref, m_props->imgIcon->picture(), m_state.IconDir);
    SettingsFile().writeItemValue(image->tag(), value);
}

void TfrmLaunch::FormClose()
{
    std::optional<BarOptions> options;
    if (m_state.SettingsChanged)
        options = BarOptions { m_state.BarOnLeft, m_state.KeepOnTop, m_state.ShowHints,
                               m_state.IconDir };
    SettingsFile().writeClose(options, m_control ? m_control->runHistory() : QStringList());
}

void TfrmLaunch::closeEvent(QCloseEvent *event)
{
    bool written = false;
    guarded([&] {
        FormClose();
        written = true;
    });
    if (written)
        event->accept();
    else
        event->ignore();
}

} // namespace quorv
