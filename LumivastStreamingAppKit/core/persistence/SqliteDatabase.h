#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace lumivast {

struct SqliteError {
    int code = 0; // the engine's extended result code
    QString message;

    int primaryCode() const { return code & 0xff; }
};

// A value bound to a "?" placeholder: NULL, integer, text or bytes. Values never become SQL text.
using SqliteValue = std::variant<std::monostate, qint64, QString, QByteArray>;

// The current row of a running query; valid only inside the row callback.
class SqliteRow {
public:
    explicit SqliteRow(sqlite3_stmt* statement) : m_statement(statement) {}

    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    std::optional<QByteArray> bytes(int column) const; // none for NULL

private:
    sqlite3_stmt* m_statement;
};

// One connection to an SQLite file, closed with the object. Used on one thread.
class SqliteDatabase {
public:
    // Opens the file for reading and writing, creating it when missing. A file that is no
    // database opens without error; the first statement run on it fails.
    static std::optional<SqliteDatabase> open(const QString& path, SqliteError* error = nullptr);
    // A database that lives in memory only.
    static std::optional<SqliteDatabase> openInMemory(SqliteError* error = nullptr);

    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    // Exactly one statement; the values fill its placeholders in order.
    std::optional<SqliteError> execute(const QString& sql, const QList<SqliteValue>& values = {}) const;
    std::optional<SqliteError> query(const QString& sql, const QList<SqliteValue>& values,
                                     const std::function<void(const SqliteRow&)>& onRow) const;
    // The first column of the first row; none without rows or on failure (error set then).
    std::optional<qint64> queryInteger(const QString& sql, const QList<SqliteValue>& values = {},
                                       SqliteError* error = nullptr) const;

    // Runs `body` between BEGIN IMMEDIATE and COMMIT. An error of the body or of the commit
    // rolls everything back, so the file holds either all of the body's writes or none.
    std::optional<SqliteError> transaction(const std::function<std::optional<SqliteError>()>& body) const;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    static constexpr std::chrono::milliseconds defaultBusyTimeout{5000};

    // How long a statement waits for another connection's lock before it fails as busy
    // (defaultBusyTimeout from open()).
    void setBusyTimeout(std::chrono::milliseconds timeout) const;

private:
    explicit SqliteDatabase(sqlite3* handle) : m_handle(handle) {}

    std::optional<SqliteError> prepare(const QString& sql, const QList<SqliteValue>& values,
                                       sqlite3_stmt** statement) const;
    SqliteError lastError() const;

    sqlite3* m_handle = nullptr;
};

} // namespace lumivast
