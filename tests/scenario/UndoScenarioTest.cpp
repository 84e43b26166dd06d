// Undo before writing and fill down as the operator does them on the demo database, judged from
// the database: a trigger counts every update. Grid columns of the demo table: 0 id,
// 1 Nombre_y_Apellido, 2 Domicilio, 3 Localidad, ...; grid row r shows the record of id r.
#include "OperatorScenario.h"

using namespace Qt::StringLiterals;

namespace {

TEST_F(OperatorScenario, UndoWritesNothingAndFillDownWritesEachRowOnce) {
    start();
    db().exec(u"CREATE TABLE escrituras (id int);"
              "CREATE TRIGGER cuenta AFTER UPDATE ON MA_contactos BEGIN "
              "INSERT INTO escrituras VALUES (NEW.id); END;"_s);
    const QString row2 =
        stored(u"SELECT Domicilio || '|' || Localidad FROM MA_contactos WHERE id = 2"_s);
    const QString row4 = stored(u"SELECT Localidad FROM MA_contactos WHERE id = 4"_s);
    const QString top = stored(u"SELECT Localidad FROM MA_contactos WHERE id = 5"_s);
    // Two cells changed, both undone with Ctrl+Z, then a move: nothing to write.
    goTo(2, 2);
    editCell(u"Otra calle 1"_s);
    key("Right");
    editCell(u"Otra localidad"_s);
    key("ctrl+z ctrl+z Down Down");
    // A cell changed, then Esc: the row as it was read, nothing to write.
    editCell(u"Tampoco"_s);
    key("Escape Up");
    // Four cells of a column from row 5, Ctrl+D: the three below take the top one's text.
    goTo(5, 3);
    key("shift+Down shift+Down shift+Down ctrl+d");
    EXPECT_TRUE(waitForStored(u"SELECT count(*) FROM escrituras"_s, u"3"_s));
    ASSERT_TRUE(closeProgram());
    EXPECT_EQ(stored(u"SELECT group_concat(id, ',') FROM escrituras"_s), u"6,7,8"_s);
    EXPECT_EQ(stored(u"SELECT count(DISTINCT Localidad) || '|' || min(Localidad) FROM "
                     "MA_contactos WHERE id BETWEEN 5 AND 8"_s),
              u"1|"_s + top);
    EXPECT_EQ(stored(u"SELECT Domicilio || '|' || Localidad FROM MA_contactos WHERE id = 2"_s),
              row2);
    EXPECT_EQ(stored(u"SELECT Localidad FROM MA_contactos WHERE id = 4"_s), row4);
    EXPECT_TRUE(keptWith(u"Tampoco"_s).isEmpty());
}

} // namespace
