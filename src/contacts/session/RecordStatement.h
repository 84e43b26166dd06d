#pragma once

#include <QString>

// The statements a row write reads its record with.
class RecordStatement {
public:
    // The statement that reads the record of a key: the key as a number when it is one, else as
    // a quoted text literal, blanks kept.
    static QString forKey(const QString& table, const QString& key);
};
