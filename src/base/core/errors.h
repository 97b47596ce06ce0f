// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <memory>

namespace quorv {

// The program's error family. Every platform failure is one of these, carrying
// the exact message that the standard error report shows.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // A copy of this error of its own class, and raising it as that class:
    // an error kept as a value (result.h) is thrown again as what it was.
    virtual std::shared_ptr<const Error> clone() const;
    [[noreturn]] virtual void raise() const;

private:
    QString m_message;
    QByteArray m_utf8;
};

// The base of each error class below: its clone() and raise() keep the class.
template<typename Self> class ErrorClass : public Error
{
public:
    using Error::Error;
    std::shared_ptr<const Error> clone() const override
    {
        return std::make_shared<const Self>(static_cast<const Self &>(*this));
    }
    [[noreturn]] void raise() const override { throw static_cast<const Self &>(*this); }
};

// "'%s' is not a valid integer value"
class ConvertError : public ErrorClass<ConvertError>
{
public:
    explicit ConvertError(const QString &text);
};

// "Range check error"
class RangeError : public ErrorClass<RangeError>
{
public:
    RangeError();
};

// "Cannot open file %s"
class FileOpenError : public ErrorClass<FileOpenError>
{
public:
    explicit FileOpenError(const QString &fileName);
};

// "Cannot create file %s"
class FileCreateError : public ErrorClass<FileCreateError>
{
public:
    explicit FileCreateError(const QString &fileName);
};

// "Unable to write to %s"
class ProfileWriteError : public ErrorClass<ProfileWriteError>
{
public:
    explicit ProfileWriteError(const QString &fileName);
};

// "Icon image is not valid"
class InvalidIconError : public ErrorClass<InvalidIconError>
{
public:
    InvalidIconError();
};

// "Stream write error"
class StreamWriteError : public ErrorClass<StreamWriteError>
{
public:
    StreamWriteError();
};

// "I/O error" followed by what failed.
class PrintError : public ErrorClass<PrintError>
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
