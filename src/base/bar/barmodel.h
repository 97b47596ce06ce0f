// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bar/barstate.h"
#include "base/bar/pressstate.h"
#include "base/bar/slotwindow.h"
#include "base/core/result.h"
#include "base/icons/icon.h"
#include "base/launch/launcher.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace quorv {

class SettingsFile;

// What the bar window must do after the options were applied to its state, in
// this order.
struct ControlEffect
{
    enum class Kind {
        MoveToSide, // on: to the left edge; the bar keeps its height
        KeepOnTop, // on: stay on top; off: a normal window
        HintDisplay, // on: hints shown (always part of the effects)
        IconDirWarning, // show IconDirWarning
    };
    Kind kind;
    bool on = false;
    friend bool operator==(const ControlEffect &, const ControlEffect &) = default;
};

// Applies the options the Control panel answered to state: side, keep on top,
// hints, icon directory (IconDir is the typed text). Only a change sets
// SettingsChanged; nothing clears it.
std::vector<ControlEffect> applyControlOptions(BarState &state, const BarOptions &options);

namespace bar {

// What a click on a slot showing item starts: its command split at the first
// blank; for an item that asks for parameters, typed (empty when the box was
// cancelled) is appended after a blank, the whole cut to 80 characters.
SplitCommand launchCommand(const LaunchItem &item, const std::optional<QString> &typed);

// A slot that came to show another item: the icon file's warning for the user,
// and the error of an item value that does not parse (the slot then shows an
// empty item).
struct SlotFill
{
    Status icon; // its error message is the missing-icon warning
    Status item;
};

// The bar's state apart from its window: the options, the items and icons of
// the column of slots, the window of items they show, and the settings file
// they come from and go to. The window shows what it answers; slot k's panel
// and image stand for state().Items[k] and icon(k), item number
// window().itemOf(k).
class BarModel
{
public:
    // settings outlives the model.
    explicit BarModel(SettingsFile &settings);

    const BarState &state() const { return m_state; }
    const SlotWindow &window() const { return m_window; }
    const Icon &icon(int k) const { return m_icons.at(std::size_t(k)); }
    // A column that start-up completed, slots 0 to LastSlot (start-up that
    // stopped at a damaged item made fewer): only it scrolls and fits the frame.
    bool complete() const { return m_state.LastSlot >= 0 && m_slots == m_state.LastSlot + 1; }

    // Start-up for slots 0 to lastSlot: the options (the icon directory
    // completed), then the items and icons in order. problem's error is the
    // warning of a settings file that was refused or could not be mended, for
    // before the slots; fills holds slot k's icon warning, for each slot
    // filled. A value that does not parse stops the fill there: its slot
    // stays empty, and item tells why.
    struct Startup
    {
        Status problem;
        std::vector<Status> fills;
        Status item;
    };
    Result<Startup> start(int lastSlot);

    // One click of a scroll button: the column shows the items one further,
    // and the slot that comes into view (exposed) reads its item and icon.
    // Nothing moves for a column that start-up did not complete or, Down, at
    // item 0; a window that would leave the ItemNumber range is an error.
    struct Scroll
    {
        bool moved = false;
        int exposed = -1;
        SlotFill fill;
    };
    Result<Scroll> scrollUp();
    Result<Scroll> scrollDown();

    // Fits the column to the last slot fitted (at most start-up's): the slots
    // after it are dropped; those of start-up that come back read the items
    // that follow in the window, in order (their fills; the first error of
    // them is the caller's to report). Only a complete column changes.
    std::vector<SlotFill> fitColumn(int fitted);
    // The last slot start-up made.
    int startLastSlot() const { return m_startLastSlot; }

    // The options the Control panel answered; the effects for the window.
    std::vector<ControlEffect> applyOptions(const BarOptions &options);
    // The side or the hints as the window shows them, without marking the
    // settings changed.
    void setBarOnLeft(bool onLeft) { m_state.BarOnLeft = onLeft; }
    void setShowHints(bool show) { m_state.ShowHints = show; }

    // The press state of slot k (pressstate.h).
    SlotLook pressDown(int k);
    std::optional<SlotLook> pressMove(int k, int x, int y, int width, int height);
    bool pressUp(int k);

    // Stores what the Properties dialog answered for slot k: the item, its
    // icon (into its icon file) and its settings value. A refused settings
    // file changes nothing; an icon file that cannot be written leaves the
    // slot showing the new item and icon, and the value unwritten.
    Status storeItem(int k, const LaunchItem &item, const Icon &icon);

    // The close: writes the options when they changed, and the run history.
    Status close(const QStringList &runHistory);

private:
    SlotFill fill(int k);

    SettingsFile &m_settings;
    BarState m_state;
    SlotWindow m_window;
    std::array<Icon, MaxSlots> m_icons {};
    int m_slots = 1; // the form's slot 0
    int m_startLastSlot = -1;
};

} // namespace bar
} // namespace quorv
