// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/bytesource.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace quorv {

// Gives parsers range-checked reads: read, u16 and u32 test the range with contains and then call
// the source's readRaw, which relies on that test and does not repeat it. BufferSource copies from
// memory it does not own, while FileSource answers small reads from a cached window of the file.
// Its const reads move the file position and replace the window, so threads must not share one
// unguarded.
std::optional<QByteArray> ByteSource::read(qint64 offset, qint64 length) const
{
    if (!contains(offset, length))
        return std::nullopt;
    QByteArray out(length, Qt::Uninitialized);
    if (length > 0 && !readRaw(offset, length, out.data()))
        return std::nullopt;
    return out;
}

std::optional<quint16> ByteSource::u16(qint64 offset) const
{
    char b[2];
    if (!contains(offset, 2) || !readRaw(offset, 2, b))
        return std::nullopt;
    // Bytes 34 12 give 0x1234 on any host.
    return qFromLittleEndian<quint16>(b);
}

std::optional<quint32> ByteSource::u32(qint64 offset) const
{
    char b[4];
    if (!contains(offset, 4) || !readRaw(offset, 4, b))
        return std::nullopt;
    return qFromLittleEndian<quint32>(b);
}

bool BufferSource::readRaw(qint64 offset, qint64 length, char *out) const
{
    std::memcpy(out, m_data.data() + offset, size_t(length));
    return true;
}

bool FileSource::readRaw(qint64 offset, qint64 length, char *out) const
{
    const auto inWindow = [&] {
        return offset >= m_windowStart && offset - m_windowStart + length <= m_window.size();
    };
    if (!inWindow()) {
        // Reads over 32 KiB bypass the window and leave it intact. Smaller ones fit after a refill
        // even when they start late in a page: 4095 + 32768 is below 65536.
        if (length > WindowSize / 2)
            return readFile(offset, length, out);
        // Rounds down to a multiple of 4096, so offset 10000 starts the window at 8192.
        const qint64 start = offset & ~qint64(4095);
        m_window.resize(qsizetype(std::min(WindowSize, m_size - start)));
        m_windowStart = start;
        if (!readFile(start, m_window.size(), m_window.data())) {
            // A failed refill may have left partial bytes; emptying the window keeps later reads
            // from being served them.
            m_window.clear();
            return false;
        }
        if (!inWindow())
            return false;
    }
    std::memcpy(out, m_window.constData() + (offset - m_windowStart), size_t(length));
    return true;
}

bool FileSource::readFile(qint64 offset, qint64 length, char *out) const
{
    if (!m_file.seek(offset))
        return false;
    qint64 done = 0;
    while (done < length) {
        const qint64 n = m_file.read(out + done, length - done);
        // A short read is continued by the loop, but an error or an early end of file fails the
        // whole request.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace quorv
