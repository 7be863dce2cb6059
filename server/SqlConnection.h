#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlRow = std::vector<SqlValue>;

// A failed statement; retryable when running the whole transaction again may succeed (a busy file, a
// serialization failure or a deadlock), broken when the connection is no longer usable.
class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& what, bool retryable, bool broken = false)
        : std::runtime_error(what), retryable_(retryable), broken_(broken) {}
    bool retryable() const { return retryable_; }
    bool broken() const { return broken_; }

private:
    bool retryable_;
    bool broken_;
};

// One open connection to a store, used by one thread at a time. Statements mark their parameters with
// "?"; each distinct text is prepared once per connection and kept, so callers never build SQL from input.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    // Write transactions take the store's write lock at once, so two of them never interleave on SQLite.
    virtual void begin(bool writes) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) = 0;
    // The rest of this transaction may be lost in a crash of the store's machine (never a process's),
    // for state that is short-lived anyway: the commit then does not wait for the disk.
    virtual void relaxDurability() {}
    // "sqlite" or "postgresql".
    virtual const char* dialect() const = 0;
    // The column definition of an automatically numbered primary key in this store's dialect.
    virtual const char* autoIdColumn() const = 0;
    // Holds the store's schema lock until this transaction ends, so that servers started together over
    // one store migrate it one after the other. A store whose writers queue anyway needs none.
    virtual void lockSchema() {}
    // The clause ending a SELECT that locks the rows of table it returns and skips rows others have
    // locked ("" where writers queue anyway), so that concurrent transactions claim different rows.
    virtual std::string skipLocked(const char* /*table*/) const { return ""; }
};

} // namespace server
