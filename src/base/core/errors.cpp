// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"

namespace quorv {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

ConvertError::ConvertError(const QString &text)
    : Error(QStringLiteral("'%1' is not a valid integer value").arg(text))
{
}

RangeError::RangeError()
    : Error(QStringLiteral("Range check error"))
{
}

FileOpenError::FileOpenError(const QString &fileName)
    : Error(QStringLiteral("Cannot open file %1").arg(fileName))
{
}

FileCreateError::FileCreateError(const QString &fileName)
    : Error(QStringLiteral("Cannot create file %1").arg(fileName))
{
}

ProfileWriteError::ProfileWriteError(const QString &fileName)
    : Error(QStringLiteral("Unable to write to %1").arg(fileName))
{
}

InvalidIconError::InvalidIconError()
    : Error(QStringLiteral("Icon image is not valid"))
{
}

StreamWriteError::StreamWriteError()
    : Error(QStringLiteral("Stream write error"))
{
}

PrintError::PrintError(const QString &what)
    : Error(what.isEmpty() ? QStringLiteral("I/O error")
                           : QStringLiteral("I/O error: %1").arg(what))
{
}

} // namespace quorv
