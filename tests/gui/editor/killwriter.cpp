// SPDX-License-Identifier: GPL-3.0-or-later
// A writer for the kill tests: saves a file over and over through the
// program's own save paths, each time all of it changed, until it is killed.
//
//   killwriter settings <quorv.ini> <keys> <value length>
//       sets every key K<n> of [Kill] to a value of one repeated letter
//       (ProfileFile, as the bar writes its settings)
//   killwriter text <file> <bytes>
//       saves lines of one repeated letter (saveTextFile, as the editor saves)
//
// The letter changes between 'a' and 'b' with each save, starting from the
// one the file does not hold. "ready" is printed before the first save,
// "wrote <letter>" after each. Every write goes out in pieces of 64 KiB, each
// after a pause of 0.3 ms, as a slow or network file system takes them: the
// writing then takes most of a save, and most kills fall within it.
#include "base/core/atomicfile.h"
#include "base/profile/profilefile.h"
#include "base/text/textfile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace quorv;

namespace {

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The lines of a text version: 63 letters and a line end each.
QByteArray textVersion(char letter, qsizetype bytes)
{
    QByteArray line(64, letter);
    line[63] = '\n';
    return line.repeated(bytes / 64);
}

// The other letter than the first of bytes ('a' for none).
char otherLetter(const QByteArray &bytes)
{
    return bytes.startsWith('a') ? 'b' : 'a';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setAtomicWriteFunction([](int fd, const void *buffer, std::size_t count) {
        ::usleep(300);
        return ::write(fd, buffer, std::min<std::size_t>(count, 64 * 1024));
    });
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    const QString path = args.at(2);
    if (args.at(1) == u"settings" && args.size() == 5) {
        const int keys = args.at(3).toInt();
        const int length = args.at(4).toInt();
        char letter = otherLetter(ProfileFile(path).readText(u"Kill", u"K0", QString()).toLatin1());
        say("ready");
        for (;;) {
            ProfileFile file(path, ProfileFile::Access::Update);
            const QString value(length, QLatin1Char(letter));
            for (int k = 0; k < keys; ++k)
                file.writeText(u"Kill", QString(u"K" + QString::number(k)), value);
            file.save().orThrow();
            say(letter == 'a' ? "wrote a" : "wrote b");
            letter = letter == 'a' ? 'b' : 'a';
        }
    }
    if (args.at(1) == u"text") {
        const qsizetype bytes = args.at(3).toLongLong();
        QFile current(path);
        char letter = 'a';
        if (current.open(QIODevice::ReadOnly))
            letter = otherLetter(current.read(1));
        current.close();
        say("ready");
        for (;;) {
            (void)saveTextFile(path, textVersion(letter, bytes), TextFormat {}).orThrow();
            say(letter == 'a' ? "wrote a" : "wrote b");
            letter = letter == 'a' ? 'b' : 'a';
        }
    }
    return 2;
}
