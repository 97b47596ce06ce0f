// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

namespace quorv {

// The program's error family. Every platform failure is one of these, carrying
// the exact message that the standard error report shows.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// "'%s' is not a valid integer value"
class ConvertError : public Error
{
public:
    explicit ConvertError(const QString &text);
};

// "Range check error"
class RangeError : public Error
{
public:
    RangeError();
};

// "Cannot open file %s"
class FileOpenError : public Error
{
public:
    explicit FileOpenError(const QString &fileName);
};

// "Cannot create file %s"
class FileCreateError : public Error
{
public:
    explicit FileCreateError(const QString &fileName);
};

// "Unable to write to %s"
class ProfileWriteError : public Error
{
public:
    explicit ProfileWriteError(const QString &fileName);
};

// "Icon image is not valid"
class InvalidIconError : public Error
{
public:
    InvalidIconError();
};

// "Stream write error"
class StreamWriteError : public Error
{
public:
    StreamWriteError();
};

// "I/O error" followed by what failed.
class PrintError : public Error
{
public:
    explicit PrintError(const QString &what);
};

// Not an error: the box or dialog the handler waited on was closed unanswered
// because the program is ending. It ends the handler silently, so that nothing
// the user did not confirm happens (see closeWindowsFromTop).
class Dismissed
{
};

} // namespace quorv
