#pragma once

#include <QString>

#include <optional>
#include <span>

namespace quorv {

// The characters that Qt's plain-text control takes as its own block and
// frame marks: it turns each into a line break when it is given them.
inline constexpr char16_t PlainTextControlMarks[] = { 0x2029, 0xfdd0, 0xfdd1 };

// Carries characters that a text control would rewrite through it unchanged.
// Each such mark is shown in the control as a stand-in: a private-use
// character that the text does not hold, one for one, so positions and
// lengths agree on both sides. Pure logic, for any control.
class StandIns
{
public:
    // The stand-ins for marks that text may hold: the first private-use
    // characters absent from it. nullopt when the text holds nearly every one.
    static std::optional<StandIns> forText(QStringView text,
                                           std::span<const char16_t> marks = PlainTextControlMarks);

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
        char16_t mark;
        char16_t standIn;
    };
    QString map(QString text, bool forward) const;

    Pair m_pairs[8] {};
    qsizetype m_count = 0;
    char16_t m_lowest = 0xffff; // the lowest mark or stand-in
};

} // namespace quorv
