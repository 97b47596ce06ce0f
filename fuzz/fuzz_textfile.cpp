// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding any bytes as a text file, and writing the text back in the format
// read, must never crash and must give a text that reads back the same, but
// for the line end that saving adds after a last line without one.
#include "base/text/textfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const quorv::DecodedText decoded = quorv::decodeText(bytes);
    const auto encoded = quorv::encodeText(decoded.text, decoded.format);
    if (!encoded)
        std::abort(); // the text read from a file always fits its own encoding
    const quorv::DecodedText again = quorv::decodeText(*encoded);
    QString expected = decoded.text;
    if (!expected.isEmpty() && !expected.endsWith(QLatin1Char('\n')))
        expected += QLatin1Char('\n');
    if (again.text != expected || again.format != decoded.format)
        std::abort();
    return 0;
}
