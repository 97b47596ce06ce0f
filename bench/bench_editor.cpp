// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, saving and showing a 10 MiB text file in the editor, beside a plain
// copy of the same file with cp.
#include "base/text/textfile.h"
#include "gui/editor/textmemo.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorv;

namespace {

constexpr qsizetype FileSize = qsizetype(10) << 20;

// Lines of varied length with CR LF ends and some Windows-1252 letters, so
// that decoding takes the Windows-1252 path.
QByteArray sampleText()
{
    QByteArray bytes;
    bytes.reserve(FileSize + 200);
    const QByteArray words[] = { "launch ", "item ", "caf\xe9 ", "directory ", "\t", "na\xefve " };
    int line = 0;
    while (bytes.size() < FileSize) {
        for (int i = 0; i < 3 + line % 17; ++i)
            bytes += words[(line + i) % 6];
        bytes += QByteArray::number(line++) + "\r\n";
    }
    return bytes;
}

struct Sample
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes = sampleText();
    Sample()
    {
        path = dir.filePath(QStringLiteral("sample.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the sample file");
    }
};

Sample &sample()
{
    static Sample s;
    return s;
}

void BM_OpenDecode(benchmark::State &state)
{
    Sample &s = sample();
    for (auto _ : state) {
        DecodedText text = loadTextFile(s.path).orThrow();
        benchmark::DoNotOptimize(text.text.data());
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

void BM_SaveEncodeWrite(benchmark::State &state)
{
    Sample &s = sample();
    const DecodedText text = decodeText(s.bytes);
    // The text as the editor's control holds it.
    const QByteArray utf8 = text.text.toUtf8();
    const QString out = s.dir.filePath(QStringLiteral("saved.txt"));
    for (auto _ : state)
        (void)saveTextFile(out, utf8, text.format).orThrow();
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

// Encoding alone, without the write and its flush to disk.
void BM_Encode(benchmark::State &state)
{
    Sample &s = sample();
    const DecodedText text = decodeText(s.bytes);
    for (auto _ : state) {
        const auto bytes = encodeText(text.text, text.format);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

void BM_LoadIntoEditor(benchmark::State &state)
{
    Sample &s = sample();
    const DecodedText text = decodeText(s.bytes);
    TextMemo memo;
    for (auto _ : state) {
        memo.setText(text.text);
        benchmark::DoNotOptimize(memo.lines());
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

// The same bytes copied by cp, the baseline for a save (process start included).
void BM_CpBaseline(benchmark::State &state)
{
    Sample &s = sample();
    const QString out = s.dir.filePath(QStringLiteral("copied.txt"));
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("cp"), { s.path, out }) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes.size());
}

} // namespace

BENCHMARK(BM_OpenDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEncodeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIntoEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpBaseline)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
