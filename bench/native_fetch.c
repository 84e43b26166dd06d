/* The engines' own client libraries alone, as a floor for the program's load: a plain loop that
 * reads every row and copies every value as text, nothing kept.
 *   native_fetch DATABASE                 a SQLite file through libsqlite3 (multi-thread mode,
 *                                         as the program and the sqlite3 shell run it)
 *   native_fetch "host=... dbname=..." STATEMENT
 *                                         a PostgreSQL statement through libpq, its rows streamed
 *                                         one by one (single-row mode), as the program reads them
 * prints "fetch_ms N", "rows N" and "bytes N". */
#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static char copy[1 << 16];

static long long keep(const char* value, int length) {
    if (!value || length <= 0) return 0;
    const int n = length < (int)sizeof copy ? length : (int)sizeof copy;
    memcpy(copy, value, (size_t)n);
    return length;
}

static int sqliteFetch(const char* file, long* rows, long long* bytes) {
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3* db = NULL;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK) {
        fprintf(stderr, "native_fetch: %s\n", sqlite3_errmsg(db));
        return 2;
    }
    sqlite3_stmt* st = NULL;
    if (sqlite3_prepare_v2(db, "SELECT * FROM MA_contactos", -1, &st, NULL) != SQLITE_OK) {
        fprintf(stderr, "native_fetch: %s\n", sqlite3_errmsg(db));
        return 2;
    }
    const int cols = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            const char* text = (const char*)sqlite3_column_text(st, c);
            *bytes += keep(text, sqlite3_column_bytes(st, c));
        }
        ++*rows;
    }
    if (rc != SQLITE_DONE) {
        fprintf(stderr, "native_fetch: %s\n", sqlite3_errmsg(db));
        return 2;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return 0;
}

static int postgresFetch(const char* conninfo, const char* statement, long* rows,
                         long long* bytes) {
    PGconn* conn = PQconnectdb(conninfo);
    if (PQstatus(conn) != CONNECTION_OK) {
        fprintf(stderr, "native_fetch: %s", PQerrorMessage(conn));
        return 2;
    }
    if (!PQsendQuery(conn, statement) || !PQsetSingleRowMode(conn)) {
        fprintf(stderr, "native_fetch: %s", PQerrorMessage(conn));
        return 2;
    }
    PGresult* res;
    while ((res = PQgetResult(conn)) != NULL) {
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            fprintf(stderr, "native_fetch: %s", PQresultErrorMessage(res));
            return 2;
        }
        const int cols = PQnfields(res);
        for (int r = 0; r < PQntuples(res); ++r) {
            for (int c = 0; c < cols; ++c) {
                if (!PQgetisnull(res, r, c))
                    *bytes += keep(PQgetvalue(res, r, c), PQgetlength(res, r, c));
            }
            ++*rows;
        }
        PQclear(res);
    }
    PQfinish(conn);
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: native_fetch DATABASE | native_fetch CONNINFO STATEMENT\n");
        return 2;
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    long rows = 0;
    long long bytes = 0;
    const int rc = argc == 2 ? sqliteFetch(argv[1], &rows, &bytes)
                             : postgresFetch(argv[1], argv[2], &rows, &bytes);
    if (rc != 0) return rc;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("fetch_ms %.3f\n", (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6);
    printf("rows %ld\n", rows);
    printf("bytes %lld\n", bytes);
    return 0;
}
