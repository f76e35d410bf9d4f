/*
 * Wraps one SQLite connection so that each statement is prepared, bound, stepped and finalized in
 * a single call, and failures come back as values instead of exceptions. Statements run through
 * query(), which has prepare() compile and bind them and then hands each row to a callback;
 * execute(), queryInteger() and transaction() are built on it. The connection has one owner: a
 * move empties the source, and the last holder closes it. Error details live in the connection, so
 * they are copied out before another call can replace them.
 */
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace lumivast {

namespace {

// Finalizes the statement however query() is left, including after a failed bind; finalizing a
// null statement does nothing.
struct StatementCloser {
    sqlite3_stmt* statement = nullptr;
    ~StatementCloser() { sqlite3_finalize(statement); }
};

} // namespace

bool SqliteRow::isNull(int column) const
{
    // Ask this before reading the value: SQLite leaves the reported type undefined once a read has
    // converted the column.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteRow::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteRow::text(int column) const
{
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The size is taken after the text call because that call may convert the value to UTF-8, and
    // the count must be of the converted bytes. Passing it also keeps text behind an embedded zero
    // character.
    const int size = sqlite3_column_bytes(m_statement, column);
    return characters ? QString::fromUtf8(characters, size) : QString();
}

std::optional<QByteArray> SqliteRow::bytes(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // SQLite gives a null pointer for a zero-length blob too. NULL was ruled out above, so this
    // case is a present but empty value.
    return data ? QByteArray(data, size) : QByteArray();
}

std::optional<SqliteDatabase> SqliteDatabase::open(const QString& path, SqliteError* error)
{
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // without one, only the general text for the code is available.
        if (error)
            *error = {result, handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(result))};
        sqlite3_close_v2(handle);
        return std::nullopt;
    }
    // From here on codes carry their detail: a failed read gives SQLITE_IOERR_READ, 266, and
    // primaryCode() reduces it to 266 & 0xff = 10, SQLITE_IOERR.
    sqlite3_extended_result_codes(handle, 1);
    // Otherwise a double-quoted name that matches no column silently becomes a text value.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Another connection that holds the write lock briefly should delay us, not fail us.
    sqlite3_busy_timeout(handle, int(defaultBusyTimeout.count()));
    return SqliteDatabase(handle);
}

std::optional<SqliteDatabase> SqliteDatabase::openInMemory(SqliteError* error)
{
    // Each call makes a separate, empty database that vanishes when its connection closes.
    return open(QStringLiteral(":memory:"), error);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept
{
    if (this != &other) {
        // The connection held so far is closed before the other is taken over, hence the check for
        // self-assignment, which would otherwise close the handle being kept.
        sqlite3_close_v2(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(m_handle);
}

SqliteError SqliteDatabase::lastError() const
{
    return {sqlite3_extended_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle))};
}

// The caller owns `*statement` even when an error is returned, since a statement can be compiled
// and then refused by the later checks.
std::optional<SqliteError> SqliteDatabase::prepare(const QString& sql, const QList<SqliteValue>& values,
                                                   sqlite3_stmt** statement) const
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), statement, &tail) != SQLITE_OK)
        return lastError();
    if (!*statement)
        return SqliteError{SQLITE_MISUSE, QStringLiteral("The statement text is empty.")};
    // SQLite compiles only the first statement and points `tail` at the rest. "SELECT 1; " leaves
    // blanks and passes; "SELECT 1; SELECT 2" is refused rather than half run.
    if (!QByteArray(tail).trimmed().isEmpty())
        return SqliteError{SQLITE_MISUSE, QStringLiteral("The statement text holds more than one statement.")};
    // An unbound placeholder would silently count as NULL, so the number of values must match
    // exactly.
    if (sqlite3_bind_parameter_count(*statement) != values.size())
        return SqliteError{SQLITE_RANGE, QStringLiteral("The statement takes another number of values.")};

    for (int i = 0; i < values.size(); ++i) {
        // Placeholders are numbered from 1, list entries from 0.
        const int position = i + 1;
        int result = SQLITE_OK;
        if (const auto* integer = std::get_if<qint64>(&values[i])) {
            result = sqlite3_bind_int64(*statement, position, *integer);
        } else if (const auto* string = std::get_if<QString>(&values[i])) {
            const QByteArray utf8 = string->toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the text, as `utf8` is gone before the
            // statement is stepped.
            result = sqlite3_bind_text64(*statement, position, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* bytes = std::get_if<QByteArray>(&values[i])) {
            // A null QByteArray has no data pointer, which the engine would store as NULL.
            static const char empty = 0;
            result = sqlite3_bind_blob64(*statement, position, bytes->isNull() ? &empty : bytes->constData(),
                                         sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
        } else {
            result = sqlite3_bind_null(*statement, position);
        }
        if (result != SQLITE_OK)
            return lastError();
    }
    return std::nullopt;
}

std::optional<SqliteError> SqliteDatabase::execute(const QString& sql, const QList<SqliteValue>& values) const
{
    // Steps to the end and drops any rows, so statements that answer with a row work here too.
    return query(sql, values, [](const SqliteRow&) {});
}

std::optional<SqliteError> SqliteDatabase::query(const QString& sql, const QList<SqliteValue>& values,
                                                 const std::function<void(const SqliteRow&)>& onRow) const
{
    StatementCloser closer;
    if (std::optional<SqliteError> error = prepare(sql, values, &closer.statement))
        return error;
    for (;;) {
        const int result = sqlite3_step(closer.statement);
        if (result == SQLITE_ROW) {
            onRow(SqliteRow(closer.statement));
            continue;
        }
        if (result == SQLITE_DONE)
            return std::nullopt;
        // The error is copied before `closer` finalizes the statement. Rows already passed to
        // `onRow` are not taken back.
        return lastError();
    }
}

std::optional<qint64> SqliteDatabase::queryInteger(const QString& sql, const QList<SqliteValue>& values,
                                                   SqliteError* error) const
{
    std::optional<qint64> value;
    const std::optional<SqliteError> failure = query(sql, values, [&value](const SqliteRow& row) {
        // Only the first row counts, though the query still runs to its end. A NULL there reads as
        // 0, not as none: MAX over an empty table gives 0.
        if (!value)
            value = row.integer(0);
    });
    if (failure) {
        if (error)
            *error = *failure;
        return std::nullopt;
    }
    return value;
}

std::optional<SqliteError> SqliteDatabase::transaction(const std::function<std::optional<SqliteError>()>& body) const
{
    // IMMEDIATE takes the write lock now, so the body never fails half-way for want of it.
    if (std::optional<SqliteError> error = execute(QStringLiteral("BEGIN IMMEDIATE")))
        return error;
    // The body must not call transaction() on this connection, as SQLite refuses a BEGIN inside an
    // open transaction.
    std::optional<SqliteError> error = body();
    if (!error)
        error = execute(QStringLiteral("COMMIT"));
    // Some errors end the transaction on their own; a ROLLBACK then has nothing to undo.
    if (error && !sqlite3_get_autocommit(m_handle))
        (void)execute(QStringLiteral("ROLLBACK"));
    return error;
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_handle);
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds timeout) const
{
    // Clamped because the engine takes an int: 3000000000 ms becomes 2147483647, and -5 becomes 0,
    // which means failing at once instead of waiting.
    sqlite3_busy_timeout(m_handle, int(std::clamp<qint64>(timeout.count(), 0, std::numeric_limits<int>::max())));
}

} // namespace lumivast
