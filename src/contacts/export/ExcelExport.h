#pragma once

#include "contacts/export/ExportNames.h"

#include <QString>

class CellStore;
namespace ado {
class Recordset;
class RowStore;
} // namespace ado

// Writes the grid's rows, or a recordset's records, to an Excel workbook (Office Open XML,
// whatever the name's extension): row 3 the title, row 5 the field names framed in yellow, the
// rows from row 6 on. Values keep their kind: numbers as numbers, dates as dates, booleans as
// booleans, texts as texts (never formulas) and Null as an empty cell. Rows are streamed to disk,
// so memory stays small however large the table is; the workbook's last step (compressing it
// into its file) runs on a thread of its own, so the window answers meanwhile.
class ExcelExport {
public:
    // Rows of one worksheet.
    static constexpr long worksheetRows = 1048576;
    // The longest text a cell holds.
    static constexpr long cellTextLimit = 32767;

    struct Options {
        ExportNames::Progress progress; // told (records done, records); false cancels
        // Rows of a worksheet before the records go on into the next one (smaller in tests).
        // Fewer than 6 rows, room for no record, raises RuntimeError 5.
        long rowsPerSheet = worksheetRows;
        // Told (kilobytes written, -1) a few times a second while the workbook is compressed
        // into its file; false cancels, and no file is left.
        ExportNames::Progress saving;
    };

    struct Result {
        bool written = false;   // a workbook was saved under the name
        bool cancelled = false; // the progress report cancelled it; no file was left
        long long records = 0;  // records written
        int sheets = 0;         // worksheets written; more than one when the records overflowed
        long long cutTexts = 0; // texts longer than a cell holds, written cut to cellTextLimit
        // Texts holding characters XML forbids (code 0, U+FFFE, U+FFFF, half a surrogate pair),
        // written with U+FFFD in their place.
        long long replacedTexts = 0;
    };

    // Writes what the grid shows, as it shows it: its rows in their order (sorted, inserted and
    // blank rows included), every column, its header's names. A cell as it was loaded is written
    // from the row store behind the grid, with its kind; a cell written since (typed, pasted) from
    // its text, read as its column's field reads it (a number, a date, Verdadero or Falso) and kept
    // as a text where it does not read so. A grid that shows no text at all writes nothing and
    // leaves no file. Otherwise as the recordset's writer below.
    static Result write(const QString& path, const CellStore& grid, const QString& title,
                        const Options& options);
    // Writes every record of the recordset, from the first, whatever record is current; the
    // current record is left where it was. A recordset without records writes nothing and leaves
    // no file. Numbers are written with a decimal point whatever the C library's locale. The
    // workbook is written to a temporary in the same folder and renamed over `path` at the end,
    // so a failure or a cancel leaves no file changed. Raises RuntimeError (75 when the file
    // cannot be written) with a Spanish description; a closed recordset raises 3704.
    static Result write(const QString& path, ado::Recordset& recordset, const QString& title,
                        const Options& options);
    // The same for rows held in a store, from the 0-based `firstRow` to the end; a negative
    // `firstRow` stands for a recordset at BOF and writes nothing.
    static Result write(const QString& path, const ado::RowStore& rows, long firstRow,
                        const QString& title, const Options& options);

    // What the operator is told after an export: the records went on into further worksheets,
    // some texts were cut, or some characters replaced; "" when there is nothing to tell.
    static QString notice(const Result& result);
};
