// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quorv {

// The noncharacters: U+FDD0 to U+FDEF and the last two code points of every
// plane. The editor's text control takes their UTF-8 for invalid bytes, one
// position per byte: the caret could stop inside one and an edit cut it.
constexpr bool isNonCharacter(char32_t c)
{
    return (c >= 0xfdd0 && c <= 0xfdef) || ((c & 0xfffe) == 0xfffe && c <= 0x10ffff);
}

// Carries characters that a text control would mishandle (the noncharacters)
// through it unchanged. Each is shown in the control as a stand-in: a
// private-use character that the text does not hold, of the same length in
// UTF-16 and in UTF-8 (one of the basic plane for one of the basic plane, one
// of plane 15 or 16 for one beyond), so positions and lengths agree on both
// sides. Pure logic.
class StandIns
{
public:
    // Stand-ins for the marks that text holds or may be given later: the
    // first private-use characters absent from it. nullopt when the text
    // holds nearly every one.
    static std::optional<StandIns> forText(QStringView text);

    // Text for the control: every mark replaced by its stand-in.
    QString toControl(QString text) const;
    // The control's text back as it was given: every stand-in replaced by its
    // mark.
    QString fromControl(QString text) const;
    // True when text holds one of the stand-ins in use, so that it cannot go
    // into the control as it is.
    bool clashesWith(QStringView text) const;

private:
    struct Pair
    {
        char32_t mark;
        char32_t standIn;
    };
    QString map(QString text, bool forward) const;
    std::optional<char32_t> lookUp(char32_t c, bool forward) const;

    std::vector<Pair> m_byMark; // sorted by mark
    std::vector<Pair> m_byStandIn; // sorted by stand-in
    char16_t m_lowest = 0xffff; // the lowest unit of a mark or stand-in
};

} // namespace quorv
