// A row reaches its own record whatever its key holds: blanks, quotes, brackets.
#include "ContactsWindowFixture.h"

#include "contacts/editing/RowWriter.h"

namespace {

using RowKey = ContactsWindow;

// A text primary key is matched by its exact characters, so records whose keys differ only by
// blanks, or hold a quote and brackets, each take their own edit.
TEST_F(RowKey, ATextKeyIsTakenExactlyAsTheCellHoldsIt) {
    open(QStringLiteral(
        "CREATE TABLE MA_contactos (id varchar(10) PRIMARY KEY, nombre varchar(25));"
        "INSERT INTO MA_contactos VALUES ('5', 'cinco'), (' 5 ', 'cinco con blancos'),"
        " ('O''[x]', 'comilla');"
        "CREATE TABLE ta_usuarios (nombre varchar(30), Administrador int, UNegocio varchar(4));"));
    FlexGrid& g = grid();
    int blancos = 0, comilla = 0;
    // Row 0 holds the column names, and data rows are found by their key text rather than by load
    // order.
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 0) == QStringLiteral(" 5 ")) blancos = r;
        if (g.TextMatrix(r, 0) == QStringLiteral("O'[x]")) comilla = r;
    }
    ASSERT_GT(blancos, 0);
    ASSERT_GT(comilla, 0);
    // No prompt is expected: the record read is the row's own, unchanged since the load.
    ScriptedPrompts op;
    type(blancos, 1, QStringLiteral("editado"));
    type(comilla, 1, QStringLiteral("otro"));
    // Leaving the edited rows writes what is pending; row 1 is the target unless the blanks row is
    // row 1, then row 2.
    moveAway(blancos == 1 ? 2 : 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = ' 5 '")),
              QStringLiteral("editado"));
    EXPECT_EQ(stored(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = '5'")),
              QStringLiteral("cinco"));
    EXPECT_EQ(stored(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 'O''[x]'")),
              QStringLiteral("otro"));
    // A text key goes into the statement quoted with its blanks kept, while a key that reads as a
    // number goes in bare.
    EXPECT_EQ(RowWriter::sentenciaRegistro(QStringLiteral("T"), QStringLiteral(" 5 ")),
              QStringLiteral("select top 1 * from T where id = ' 5 '"));
    EXPECT_EQ(RowWriter::sentenciaRegistro(QStringLiteral("T"), QStringLiteral("-12")),
              QStringLiteral("select top 1 * from T where id = -12"));
}

} // namespace
