/*
 * Runs SQL over one libpq connection. run takes statements with ? marks, prepares each distinct
 * text once, sends the values as text and turns the rows back into SqlValues; execute sends plain
 * commands such as BEGIN. Each result passes through check, which turns a failure into an SqlError
 * that says whether the transaction may be retried and whether the connection is lost.
 */
#include "PostgresConnection.h"

#include <charconv>
#include <libpq-fe.h>
#include <memory>

namespace server {

namespace {

// Type ids of the integer columns (pg_type.h).
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Replaces every ? without looking at quotes, so the SQL must not hold one inside a literal. "a =
// ? AND b = ?" becomes "a = $1 AND b = $2".
std::string numbered(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    int index = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(++index);
        } else {
            out += c;
        }
    }
    return out;
}

void check(pg_conn* conn, const Result& result, const std::string& context) {
    ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return;
    }
    // libpq can return a null result, for example when memory runs out; its status counts as a
    // fatal error, and there is no SQLSTATE to read from it.
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    std::string code = state ? state : "";
    // 40001 serialization failure, 40P01 deadlock: the whole transaction may be run again.
    bool retryable = code == "40001" || code == "40P01";
    bool broken = PQstatus(conn) != CONNECTION_OK;
    throw SqlError(context + ": " + PQerrorMessage(conn), retryable && !broken, broken);
}

} // namespace

namespace {

// The URL's own settings come last and so count over these.
pg_conn* connect(const std::string& url) {
    // Kept in locals because libpq gets bare pointers to the strings. The final 1 in the call lets
    // dbname hold a whole connection URL.
    const std::string connectTimeout = std::to_string(PostgresConnection::kConnectSeconds);
    const std::string options = "-c statement_timeout=" + std::to_string(PostgresConnection::kStatementMs);
    const char* keys[] = {"connect_timeout", "options", "dbname", nullptr};
    const char* values[] = {connectTimeout.c_str(), options.c_str(), url.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

// Any number, the same for every server of this program.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7205410330917)";

} // namespace

PostgresConnection::PostgresConnection(const std::string& url) : conn_(connect(url)) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish. The destructor
        // does not run when a constructor throws, so the connection has to be closed here.
        std::string message = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw SqlError(message, false, true);
    }
    // Notices such as "relation already exists, skipping" are not errors and would only clutter the log.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PostgresConnection::~PostgresConnection() {
    PQfinish(conn_);
}

void PostgresConnection::execute(const char* sql) {
    Result result(PQexec(conn_, sql));
    check(conn_, result, sql);
}

void PostgresConnection::begin(bool) {
    execute("BEGIN");
}

// The lock lasts until the transaction ends, so this has to come after begin; outside a
// transaction it would be released at once.
void PostgresConnection::lockSchema() {
    execute(kSchemaLock);
}

void PostgresConnection::commit() {
    execute("COMMIT");
}

void PostgresConnection::rollback() {
    // On a lost connection the status is unknown, not idle, so ROLLBACK is still sent and fails
    // with an SqlError.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        execute("ROLLBACK");
    }
}

std::vector<SqlRow> PostgresConnection::run(const std::string& sql, const std::vector<SqlValue>& params) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        // The map's size numbers the names: s0, s1 and so on. The entry is added after check, so a
        // statement that failed to prepare is not taken for a prepared one next time.
        std::string name = "s" + std::to_string(statements_.size());
        Result prepared(PQprepare(conn_, name.c_str(), numbered(sql).c_str(), 0, nullptr));
        check(conn_, prepared, sql);
        found = statements_.emplace(sql, name).first;
    }
    // Gets its full size up front, because values points into its strings. A parameter that is
    // neither number nor text keeps its nullptr, which libpq sends as NULL.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
            texts[i] = std::to_string(*number);
            values[i] = texts[i].c_str();
        } else if (const auto* text = std::get_if<std::string>(&params[i])) {
            values[i] = text->c_str();
        }
    }
    Result result(PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(params.size()), values.data(),
                                 nullptr, nullptr, 0));
    check(conn_, result, sql);
    std::vector<SqlRow> rows;
    int count = PQntuples(result.get());
    int columns = PQnfields(result.get());
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // PQgetvalue gives an empty string for NULL, so NULL has to be told apart first.
            if (PQgetisnull(result.get(), r, c)) {
                row.emplace_back(nullptr);
                continue;
            }
            const char* text = PQgetvalue(result.get(), r, c);
            std::size_t length = static_cast<std::size_t>(PQgetlength(result.get(), r, c));
            Oid type = PQftype(result.get(), c);
            // Other types stay text, numeric among them: sum() over a bigint column arrives as a
            // string.
            if (type == kInt8 || type == kInt4 || type == kInt2) {
                std::int64_t number = 0;
                std::from_chars(text, text + length, number);
                row.emplace_back(number);
            } else {
                row.emplace_back(std::string(text, length));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace server
