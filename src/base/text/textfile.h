#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorv {

// How a text file was written, so that saving writes it back the same way.
enum class TextEncoding { Utf8, Cp1252 };
enum class LineEnd { Lf, CrLf, Cr };

struct TextFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    bool utf8Bom = false; // the file began with a UTF-8 byte order mark
    LineEnd lineEnd = LineEnd::Lf; // the line end of the first line
    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

// The text of a file, its lines joined by '\n'. A file that ends with a line
// break gives a text that ends with '\n'.
struct DecodedText
{
    QString text;
    TextFormat format;
};

// Files larger than this are refused rather than loaded in part.
inline constexpr qint64 MaxTextFileSize = qint64(64) << 20;

// True when bytes hold a NUL byte: a binary file, not a text.
bool containsNul(QByteArrayView bytes);

// Decodes bytes: UTF-8 (a leading byte order mark skipped and remembered) when
// they are valid UTF-8, Windows-1252 otherwise. Lines end at CR LF, a lone CR
// or a lone LF; Ctrl+Z is an ordinary character; lines of any length are kept.
DecodedText decodeText(QByteArrayView bytes);

// Encodes text for a file: every line followed by format's line end, the last
// one included; a text ending with '\n' gets no extra empty line and an empty
// text gives no bytes. nullopt when format's encoding cannot hold the text.
std::optional<QByteArray> encodeText(QStringView text, const TextFormat &format);

// The lines of text as a file holds them (no empty line after a final '\n').
QStringList textLines(const QString &text);

// Reads and decodes the file at path. Raises FileOpenError when it cannot be
// read, and an Error naming the file when it is binary or too large to edit.
DecodedText loadTextFile(const QString &path);

// Replaces the file at path by data, or creates it. Normally a new file is
// written beside it and renamed over it, keeping its permissions. Where that
// would break a hard link, change the file's owner or group, or where the
// directory cannot be written, the file is written in place, after a copy of
// it was kept; the copy is removed once the write succeeded, and used to put
// the old contents back when it failed. A read-only file is not overwritten.
// Raises FileCreateError when the file cannot be created or opened for
// writing, and StreamWriteError when writing fails part way; the old file is
// then as it was.
void saveTextFile(const QString &path, const QByteArray &data);

} // namespace quorv
