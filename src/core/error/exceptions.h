#pragma once
#include <QString>

#include <stdexcept>

namespace velmora {

// Thrown by data sources. text() is the error's text form: "Exception: " + message for a plain
// exception, the bare message for a ServerException (which repositories unwrap).
class AppException : public std::runtime_error
{
public:
    explicit AppException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] virtual QString text() const { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

// A web-service reply outside 200..299.
class ServerException : public AppException
{
public:
    using AppException::AppException;
    [[nodiscard]] QString text() const override { return message(); }
};

// Text form of any caught exception, as failure messages embed it.
QString errorText(const std::exception &e);
// Text form of whatever is currently being handled; call only inside a catch block.
QString currentErrorText();

} // namespace velmora
