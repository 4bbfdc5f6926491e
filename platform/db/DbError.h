#pragma once

#include <QString>

#include <stdexcept>

namespace tsln::db {

// Every failure of the data layer: a clear message, and for SQLite failures the primary and the
// extended result code (0 when the error did not come from SQLite).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0, int extendedCode = 0);

    QString message() const { return m_message; }
    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }

private:
    QString m_message;
    int m_code;
    int m_extendedCode;
};

} // namespace tsln::db
