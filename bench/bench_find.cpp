// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace over a 10 MiB text, with references measured in the same run:
// a memchr-driven scan of the same text (as Latin-1 bytes, and as the bytes of
// its UTF-16 units), the editor's text control taking the whole text, and sed doing
// the same replacement on the same file.
//
// Goals: ScanText at least half the memchr scan's speed; Replace All of 100,000
// occurrences within 1.5 times setting the whole text; 100,000 occurrences cost at most
// ten times 10,000.

#include "base/text/scantext.h"
#include "gui/editor/finddialog.h"
#include "gui/editor/findreplace.h"
#include "gui/editor/textmemo.h"
#include "gui/kit/desktop.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

using namespace quorv;

namespace {

// The desktop of the search: Replace All finds its text, so no box is asked;
// one that was would be answered at once.
class SilentDesktop : public Desktop
{
public:
    std::optional<QString> inputBox(QWidget *, const QString &, const QString &,
                                    const QString &) override
    {
        return std::nullopt;
    }
    FileDialogAnswer fileDialog(QWidget *, const FileDialogRequest &) override { return {}; }
    bool printDialog(QWidget *, QPrinter *) override { return false; }
    bool pageSetupDialog(QWidget *, QPrinter *) override { return false; }
    int execModal(QDialog *) override { return 0; }
    void showHelp(QWidget *, const HelpRequest &) override { }

protected:
    MessageButton showMessageBox(QWidget *, const MessageRequest &) override
    {
        return MessageButton::Ok;
    }
};

constexpr qsizetype TextSize = 10 << 20;
const QString Needle = QStringLiteral("needle");
const QString Replacement = QStringLiteral("pin");

// Lines of about 75 characters of words; the word count is the same for
// every text, with `occurrences` needles spread evenly, or one needle at the
// very end when `atEnd` is given.
QString makeText(int occurrences, const QString &atEnd = {})
{
    static const char *const words[]
        = { "alpha", "beta",  "gamma", "delta", "lorem", "ipsum", "dolor", "sit", "amet",
            "quick", "brown", "fox",   "jumps", "over",  "the",   "lazy",  "dog", "Index" };
    QString text;
    text.reserve(TextSize + 64);
    quint32 seed = 12345;
    const qsizetype every = occurrences > 0 ? TextSize / occurrences : TextSize * 2;
    qsizetype next = every / 2;
    int line = 0;
    const qsizetype end = TextSize - atEnd.size();
    while (text.size() < end) {
        if (text.size() >= next) {
            text += Needle;
            next += every;
        } else {
            seed = seed * 1103515245 + 12345;
            text += QLatin1String(words[(seed >> 16) % std::size(words)]);
        }
        line += 6;
        text += line > 70 ? QLatin1Char('\n') : QLatin1Char(' ');
        if (line > 70)
            line = 0;
    }
    text.truncate(end);
    if (!atEnd.isEmpty())
        text[end - 1] = QLatin1Char(' '); // a whole word
    text += atEnd;
    return text;
}

const QString &textWithMatchAtEnd(const QString &pattern)
{
    static std::map<QString, QString> texts;
    auto it = texts.find(pattern);
    if (it == texts.end())
        it = texts.emplace(pattern, makeText(0, pattern)).first;
    return it->second;
}

// The pattern's first character: 'Q' occurs nowhere else in the text, 'a'
// starts every tenth word.
const QString Patterns[] = { QStringLiteral("Quorvell"), QStringLiteral("amethyst") };

void BM_ScanText(benchmark::State &state)
{
    const QString &pattern = Patterns[state.range(0)];
    const QString &text = textWithMatchAtEnd(pattern);
    const FindOptions options = FindOptions(state.range(1));
    for (auto _ : state) {
        auto found = ScanText(text, 0, 0, pattern, options);
        if (found != text.size() - pattern.size())
            state.SkipWithError("wrong match");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * text.size()); // characters
    const QString label = pattern + (options & frMatchCase ? u" case" : u" nocase")
        + (options & frWholeWord ? u" word" : u"");
    state.SetLabel(label.toStdString());
}
BENCHMARK(BM_ScanText)
    ->ArgsProduct({ { 0, 1 }, { frDown | frMatchCase, frDown, frDown | frWholeWord } })
    ->Unit(benchmark::kMillisecond);

void BM_ScanTextBackward(benchmark::State &state)
{
    const QString &pattern = Patterns[state.range(0)];
    const QString text = pattern + textWithMatchAtEnd(pattern).chopped(pattern.size());
    for (auto _ : state) {
        auto found = ScanText(text, text.size(), 0, pattern, 0);
        if (found != 0)
            state.SkipWithError("wrong match");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetLabel(pattern.toStdString() + " nocase back");
}
BENCHMARK(BM_ScanTextBackward)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: memchr for the first byte, memcmp for the rest, over the
// text as Latin-1 bytes or, with the second argument 1, over its UTF-16 units
// as bytes (twice as many: what the editor's text takes in memory).
void BM_MemchrScan(benchmark::State &state)
{
    const QString &pattern = Patterns[state.range(0)];
    const QString &text = textWithMatchAtEnd(pattern);
    const bool wide = state.range(1) != 0;
    const auto bytesOf = [wide](const QString &s) {
        return wide ? QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2)
                    : s.toLatin1();
    };
    const QByteArray bytes = bytesOf(text);
    const QByteArray needle = bytesOf(pattern);
    for (auto _ : state) {
        const char *p = bytes.constData();
        const char *const last = bytes.constData() + bytes.size() - needle.size();
        const char *found = nullptr;
        while (p <= last) {
            p = static_cast<const char *>(std::memchr(p, needle[0], size_t(last - p + 1)));
            if (!p)
                break;
            if (std::memcmp(p + 1, needle.constData() + 1, size_t(needle.size() - 1)) == 0) {
                found = p;
                break;
            }
            ++p;
        }
        if (found != last)
            state.SkipWithError("wrong match");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * text.size()); // characters
    state.SetLabel(pattern.toStdString() + (wide ? " utf-16 bytes" : " latin-1 bytes"));
}
BENCHMARK(BM_MemchrScan)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

// Find Next in the editor: the control's bytes searched from the caret, to a
// match at the end.
void BM_FindInEditor(benchmark::State &state)
{
    const QString &pattern = Patterns[0];
    TextMemo memo;
    memo.setText(textWithMatchAtEnd(pattern));
    for (auto _ : state) {
        memo.select(0, 0);
        if (!FindInEditor(&memo, pattern, frDown))
            state.SkipWithError("not found");
    }
    state.SetBytesProcessed(state.iterations() * TextSize);
}
BENCHMARK(BM_FindInEditor)->Unit(benchmark::kMillisecond);

const QString &replaceText(int occurrences)
{
    static std::map<int, QString> texts;
    auto it = texts.find(occurrences);
    if (it == texts.end())
        it = texts.emplace(occurrences, makeText(occurrences)).first;
    return it->second;
}

void BM_SetText(benchmark::State &state)
{
    const QString &text = replaceText(100000);
    for (auto _ : state) {
        state.PauseTiming();
        auto memo = std::make_unique<TextMemo>();
        state.ResumeTiming();
        memo->setText(text);
        state.PauseTiming(); // not the destruction
        memo.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAll(benchmark::State &state)
{
    const int occurrences = int(state.range(0));
    const QString &text = replaceText(occurrences);
    const qsizetype found = text.count(Needle);
    SilentDesktop desktop;
    for (auto _ : state) {
        state.PauseTiming();
        auto memo = std::make_unique<TextMemo>();
        FindReplace search(memo.get(), nullptr, desktop);
        ReplaceDialog *dialog = search.replaceDialog();
        dialog->findChild<QLineEdit *>(QStringLiteral("edtFindText"))->setText(Needle);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtReplaceText"))->setText(Replacement);
        memo->setText(text);
        state.ResumeTiming();
        dialog->findChild<QPushButton *>(QStringLiteral("btnReplaceAll"))->click();
        state.PauseTiming();
        const qsizetype expected = text.size() - found * (Needle.size() - Replacement.size());
        const bool right = memo->text().size() == expected;
        memo.reset();
        state.ResumeTiming();
        if (!right) {
            state.SkipWithError("wrong result");
            break;
        }
    }
    state.counters["occurrences"] = double(found);
}
BENCHMARK(BM_ReplaceAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sed(benchmark::State &state)
{
    const int occurrences = int(state.range(0));
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.txt"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(replaceText(occurrences).toUtf8()) < 0)
        state.SkipWithError("cannot write the input");
    file.close();
    for (auto _ : state) {
        QProcess sed;
        sed.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
        sed.start(
            QStringLiteral("sed"),
            { QStringLiteral("-e"), u"s/"_qs + Needle + u'/' + Replacement + u"/g"_qs, input });
        if (!sed.waitForFinished(-1) || sed.exitCode() != 0)
            state.SkipWithError("sed failed");
    }
}
BENCHMARK(BM_Sed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
