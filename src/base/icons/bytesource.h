// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>

#include <optional>

namespace quorv {

// Random access to the bytes of a file or a buffer for the bounded parsers:
// every read names its range, which is checked against the size first, so a
// damaged offset or count can never read outside the data or allocate more
// than the data holds.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;

    // The bytes [offset, offset + length), or nullopt when they lie outside.
    std::optional<QByteArray> read(qint64 offset, qint64 length) const;
    std::optional<quint16> u16(qint64 offset) const;
    std::optional<quint32> u32(qint64 offset) const;

    bool contains(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }

protected:
    // Called with a range inside size(); false when the read failed.
    virtual bool readRaw(qint64 offset, qint64 length, char *out) const = 0;
};

class BufferSource : public ByteSource
{
public:
    explicit BufferSource(QByteArrayView data)
        : m_data(data)
    {
    }
    qint64 size() const override { return m_data.size(); }

protected:
    bool readRaw(qint64 offset, qint64 length, char *out) const override;

private:
    QByteArrayView m_data;
};

// Reads an open file piece by piece through a window of a few pages, so that
// the many small reads of a table walk cost few system calls; large files
// are never read whole.
class FileSource : public ByteSource
{
public:
    explicit FileSource(QFile &file)
        : m_file(file)
        , m_size(file.size())
    {
    }
    qint64 size() const override { return m_size; }

protected:
    bool readRaw(qint64 offset, qint64 length, char *out) const override;

private:
    bool readFile(qint64 offset, qint64 length, char *out) const;

    static constexpr qint64 WindowSize = 64 * 1024;
    QFile &m_file;
    qint64 m_size;
    mutable QByteArray m_window;
    mutable qint64 m_windowStart = 0;
};

} // namespace quorv
