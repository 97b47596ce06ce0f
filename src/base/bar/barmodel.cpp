// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/barmodel.h"

#include "base/bar/barlayout.h"
#include "base/core/checked.h"
#include "base/core/fieldlimits.h"
#include "base/core/text.h"
#include "base/dialogs/controllogic.h"
#include "base/icons/iconstore.h"
#include "base/profile/launchitem.h"
#include "base/profile/settings.h"

#include <algorithm>

namespace quorv {

// Keeps the bar's state: a column of slots, each with a launch item and an icon, seen as a window
// onto numbered items in the settings file. start reads the options and fills the column, and has
// to come first because scrolling, refitting and storing work on the window it sets. Scrolling
// moves the window, shifts items and icons together by one slot and reads the exposed slot through
// fill. Changed options come in through applyControlOptions, which updates the state and returns
// the effects for the caller to carry out; SettingsChanged then tells close whether to write the
// options.
std::vector<ControlEffect> applyControlOptions(BarState &state, const BarOptions &options)
{
    using Kind = ControlEffect::Kind;
    std::vector<ControlEffect> effects;

    if (options.BarOnLeft != state.BarOnLeft) {
        state.BarOnLeft = options.BarOnLeft;
        state.SettingsChanged = true;
        effects.push_back({ Kind::MoveToSide, options.BarOnLeft });
    }

    if (options.KeepOnTop != state.KeepOnTop) {
        state.KeepOnTop = options.KeepOnTop;
        state.SettingsChanged = true;
        effects.push_back({ Kind::KeepOnTop, options.KeepOnTop });
    }

    if (options.ShowHints != state.ShowHints) {
        state.ShowHints = options.ShowHints;
        state.SettingsChanged = true;
    }
    // Pushed even when ShowHints did not change, so the returned list is never empty.
    effects.push_back({ Kind::HintDisplay, state.ShowHints });

    if (options.IconDir != state.IconDir) {
        effects.push_back({ Kind::IconDirWarning, false });
        state.IconDir = storedIconDir(options.IconDir);
        state.SettingsChanged = true;
    }
    return effects;
}

namespace bar {

namespace {

// A slot's icon as the icon store sees it.
class SlotIcon final : public SlotPicture
{
public:
    SlotIcon(Icon &icon, qint32 itemNumber)
        : m_icon(icon)
        , m_itemNumber(itemNumber)
    {
    }
    qint32 itemNumber() const override { return m_itemNumber; }
    Icon picture() const override { return m_icon; }
    void setPicture(const Icon &icon) override { m_icon = icon; }

private:
    // A reference into the model's icon array: setPicture changes the slot itself, so this object
    // must not outlive that element.
    Icon &m_icon;
    qint32 m_itemNumber;
};

} // namespace

SplitCommand launchCommand(const LaunchItem &item, const std::optional<QString> &typed)
{
    SplitCommand command = SplitCommandLine(item.Command);
    // The space is added even when nothing was typed: "-a" with "b" gives "-a b", and with no
    // value "-a ". The cut applies to the joined text, so an overlong entry loses its end. Without
    // AskParams, typed is ignored.
    if (item.AskParams)
        command.parameters = cutText(
            command.parameters + QLatin1Char(' ') + typed.value_or(QString()), ShellTextMax);
    return command;
}

BarModel::BarModel(SettingsFile &settings)
    : m_settings(settings)
{
}

Result<BarModel::Startup> BarModel::start(int lastSlot)
{
    const SettingsFile::BarStartup read = m_settings.readBarStartup(lastSlot);
    Startup startup { .problem = read.problem, .fills = {}, .item = {} };

    // Assigns only the BarOptions part of the state; the items and the slot numbers are left
    // alone.
    static_cast<BarOptions &>(m_state) = read.options;
    // The default icon directory is the one that holds the settings file.
    const CompletedIconDir iconDir
        = completeIconDir(read.options.IconDir, directoryPart(m_settings.path()));
    m_state.IconDir = iconDir.dir;
    // A completed directory counts as a change, so close writes it back even if the user alters no
    // option.
    if (iconDir.changed)
        m_state.SettingsChanged = true;

    // The range is checked before the slot number is stored; on failure no slot has been filled.
    const Result<qint16> last = castInRange<qint16>(lastSlot);
    if (!last)
        return last.error();
    m_state.LastSlot = *last;
    m_startLastSlot = lastSlot;
    // The window starts at item 0 and counts slots, not the last index: lastSlot 17 gives 18.
    m_window = SlotWindow { 0, lastSlot + 1 };

    for (int i = 0; i <= lastSlot; ++i) {
        Result<LaunchItem> item = ParseLaunchItem(read.itemValues.value(i));
        if (!item) {
            // The first item that does not parse ends the filling, but start still succeeds: the
            // error travels in startup.item beside the fills made so far.
            startup.item = item.error();
            break;
        }
        m_state.Items[std::size_t(i)] = std::move(item).value();
        SlotIcon icon(m_icons[std::size_t(i)], m_window.itemOf(i));
        startup.fills.push_back(readSlotIcon(icon, m_state.Items[std::size_t(i)], m_state.IconDir));
    }
    // Slot i + 1 is made once slot i is filled.
    m_slots = std::min(int(startup.fills.size()) + 1, lastSlot + 1);
    return startup;
}

// Reads the item that the window now assigns to slot k, so the window must be moved before the
// call.
SlotFill BarModel::fill(int k)
{
    const qint32 itemNumber = m_window.itemOf(k);
    // A value that does not parse must not leave the slot showing its
    // neighbour's item under the new ItemNumber: the slot shows an empty item.
    Result<LaunchItem> item = ParseLaunchItem(m_settings.readItemValue(itemNumber));
    LaunchItem &slot = m_state.Items[std::size_t(k)];
    slot = item.valueOr(LaunchItem());
    SlotFill answer;
    if (!item)
        answer.item = item.error();
    SlotIcon icon(m_icons[std::size_t(k)], itemNumber);
    answer.icon = readSlotIcon(icon, slot, m_state.IconDir);
    return answer;
}

Result<BarModel::Scroll> BarModel::scrollUp()
{
    if (!complete())
        return Scroll {};
    const int last = m_state.LastSlot;
    // The window moves first because it can refuse; items and icons are then still unshifted.
    if (const Status moved = m_window.up(); !moved)
        return moved.error();
    // Ascending order copies each neighbour before it is overwritten: with last 2, slot 0 takes 1,
    // slot 1 takes 2, and slot 2 is read anew.
    for (int k = 0; k < last; ++k) {
        m_icons[std::size_t(k)] = m_icons[std::size_t(k) + 1];
        m_state.Items[std::size_t(k)] = m_state.Items[std::size_t(k) + 1];
    }
    return Scroll { .moved = true, .exposed = last, .fill = fill(last) };
}

Result<BarModel::Scroll> BarModel::scrollDown()
{
    if (!complete() || !m_window.downEnabled())
        return Scroll {};
    if (const Status moved = m_window.down(); !moved)
        return moved.error();
    // Descending for the same reason: ascending would spread slot 0's item over the whole column.
    for (int k = m_state.LastSlot; k >= 1; --k) {
        m_icons[std::size_t(k)] = m_icons[std::size_t(k) - 1];
        m_state.Items[std::size_t(k)] = m_state.Items[std::size_t(k) - 1];
    }
    return Scroll { .moved = true, .exposed = 0, .fill = fill(0) };
}

std::vector<SlotFill> BarModel::fitColumn(int fitted)
{
    std::vector<SlotFill> fills;
    const int last = m_state.LastSlot;
    // The column never grows past its start-up size: started with last slot 17, a request for 20
    // gives 17.
    fitted = std::min(fitted, m_startLastSlot);
    if (!complete() || fitted < 0 || fitted == last)
        return fills;
    for (int k = last; k > fitted; --k) {
        m_state.Items[std::size_t(k)] = LaunchItem();
        m_icons[std::size_t(k)] = Icon();
    }
    // At most start-up's last slot, which is a qint16.
    m_state.LastSlot = qint16(fitted);
    // Only the count changes, so the slots that remain keep their items.
    m_window.count = fitted + 1;
    m_slots = fitted + 1;
    // Slots that come back show the items that follow, as the column is now.
    for (int k = last + 1; k <= fitted; ++k)
        fills.push_back(fill(k));
    return fills;
}

std::vector<ControlEffect> BarModel::applyOptions(const BarOptions &options)
{
    return applyControlOptions(m_state, options);
}

SlotLook BarModel::pressDown(int k)
{
    return slotPressDown(m_state.Items.at(std::size_t(k)));
}

std::optional<SlotLook> BarModel::pressMove(int k, int x, int y, int width, int height)
{
    return slotPressMove(m_state.Items.at(std::size_t(k)), x, y, width, height);
}

bool BarModel::pressUp(int k)
{
    return slotPressUp(m_state.Items.at(std::size_t(k)));
}

Status BarModel::storeItem(int k, const LaunchItem &item, const Icon &icon)
{
    // A settings file that start-up refused takes no item: the slot and its
    // icon file stay as they were.
    if (Status writable = m_settings.checkItemWritable(); !writable)
        return writable;
    const qint32 itemNumber = m_window.itemOf(k);
    m_state.Items.at(std::size_t(k)) = item;
    const QString value = FormatLaunchItem(item);
    SlotIcon target(m_icons.at(std::size_t(k)), itemNumber);
    // The icon is stored before the item's value, so a failure here leaves the value in the
    // settings file as it was.
    if (Status stored = StoreSlotIcon(target, icon, m_state.IconDir); !stored)
        return stored;
    return m_settings.writeItemValue(itemNumber, value);
}

Status BarModel::close(const QStringList &runHistory)
{
    // Stays empty when no option changed, while the run history is passed on either way.
    // SettingsChanged is not cleared here, so a close repeated after a failed write passes the
    // options again.
    std::optional<BarOptions> options;
    if (m_state.SettingsChanged)
        options = static_cast<const BarOptions &>(m_state);
    return m_settings.writeClose(options, runHistory);
}

} // namespace bar
} // namespace quorv
