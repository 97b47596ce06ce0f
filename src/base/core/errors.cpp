// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"

namespace quorv {

// m_utf8 is made from the member because the parameter has already been moved from; this relies on
// m_message being declared first. Storing the bytes keeps the pointer from what() valid while the
// error lives.
Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

std::shared_ptr<const Error> Error::clone() const
{
    return std::make_shared<const Error>(*this);
}

void Error::raise() const
{
    // A throw copies the static type, here Error, so a derived class keeps its own type only
    // through the override in ErrorClass.
    throw *this;
}

ConvertError::ConvertError(const QString &text)
    : ErrorClass(QStringLiteral("'%1' is not a valid integer value").arg(text))
{
}

RangeError::RangeError()
    : ErrorClass(QStringLiteral("Range check error"))
{
}

FileOpenError::FileOpenError(const QString &fileName)
    : ErrorClass(QStringLiteral("Cannot open file %1").arg(fileName))
{
}

FileCreateError::FileCreateError(const QString &fileName)
    : ErrorClass(QStringLiteral("Cannot create file %1").arg(fileName))
{
}

ProfileWriteError::ProfileWriteError(const QString &fileName)
    : ErrorClass(QStringLiteral("Unable to write to %1").arg(fileName))
{
}

InvalidIconError::InvalidIconError()
    : ErrorClass(QStringLiteral("Icon image is not valid"))
{
}

StreamWriteError::StreamWriteError()
    : ErrorClass(QStringLiteral("Stream write error"))
{
}

// An empty what leaves out the colon; "paper" gives "I/O error: paper".
PrintError::PrintError(const QString &what)
    : ErrorClass(what.isEmpty() ? QStringLiteral("I/O error")
                                : QStringLiteral("I/O error: %1").arg(what))
{
}

} // namespace quorv
