// Undo before writing and fill down in the real window on a SQLite file: Ctrl+Z undoes the pending
// row's cells one by one, Esc puts the row back whole, neither writes anything nor reaches a
// written row; Ctrl+D fills a column's selection down by the road of a paste of several rows.
#include "ContactsWindowFixture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QMenu>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Grid columns of the small table: 0 id, 1 nombre, 2 Domicilio, 3 Notas, 4 Alta, 5 Saldo,
// 6 Edad, 7 Activo, 8 Codigo, 9 Importe.
struct RowUndoTest : ContactsWindow {
    ScriptedPrompts operatorAnswers;

    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    void undoKey() { press(&grid(), Qt::Key_Z, Qt::ControlModifier); }
    QString row(int id) {
        return stored(u"SELECT nombre || '|' || ifnull(Domicilio, '') || '|' || ifnull(Edad, '') "
                      "FROM MA_contactos WHERE id = %1"_s.arg(id));
    }
    QStringList keptFiles() const {
        return QDir(programDir.filePath(u"recuperacion"_s))
            .entryList({u"*.json"_s}, QDir::Files, QDir::Name);
    }
};

TEST_F(RowUndoTest, CtrlZUndoesThePendingRowsCellsOneByOneAndWritesNothing) {
    open();
    FlexGrid& g = grid();
    type(3, 1, u"Carolina"_s);
    type(3, 2, u"Calle 33"_s);
    type(3, 1, u"Carola"_s);
    ASSERT_EQ(w->state.gFilaPendiente, 3);
    EXPECT_EQ(keptFiles().size(), 1);
    undoKey();
    EXPECT_EQ(g.TextMatrix(3, 1), u"Carolina"_s);
    EXPECT_EQ(g.TextMatrix(3, 2), u"Calle 33"_s);
    EXPECT_EQ(g.Col(), 1); // on the cell that came back
    undoKey();
    EXPECT_EQ(g.TextMatrix(3, 2), QString());
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(w->state.gFilaPendiente, 3);
    undoKey();
    // Back as it was read: nothing pending, nothing kept, and one more Ctrl+Z changes nothing.
    EXPECT_EQ(g.TextMatrix(3, 1), u"Carla"_s);
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_TRUE(keptFiles().isEmpty());
    undoKey();
    EXPECT_EQ(g.TextMatrix(3, 1), u"Carla"_s);
    moveAway(5);
    EXPECT_EQ(row(3), u"Carla||"_s);

    // Once written, Ctrl+Z does nothing here: a saved change is not undone.
    type(6, 6, u"61"_s);
    moveAway(7);
    ASSERT_EQ(row(6), u"Daniel|Calle 6|61"_s);
    click(6, 6);
    undoKey();
    EXPECT_EQ(g.TextMatrix(6, 6), u"61"_s);
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    moveAway(8);
    EXPECT_EQ(row(6), u"Daniel|Calle 6|61"_s);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

// In an open edit Ctrl+Z is the editor's own: it undoes the typing, and the cell and the row are
// left alone.
TEST_F(RowUndoTest, CtrlZInTheEditorIsTheEditorsOwn) {
    open();
    FlexGrid& g = grid();
    type(2, 1, u"Roberto"_s);
    click(2, 2);
    keys(&g, u"X"_s);
    keys(w->TxtEdit, u"yz"_s);
    ASSERT_TRUE(w->TxtEdit->isVisible());
    press(w->TxtEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w->TxtEdit->isVisible());
    EXPECT_NE(w->TxtEdit->text(), u"Xyz"_s);
    EXPECT_EQ(g.TextMatrix(2, 1), u"Roberto"_s);
    press(w->TxtEdit, Qt::Key_Escape);
    moveAway(5);
    EXPECT_EQ(row(2), u"Roberto|Calle 2|41"_s);
}

// Esc out of the editor puts the pending row back whole without a question; on a row that is not
// pending it does nothing. A begun record is emptied, and a second Esc takes its row away.
TEST_F(RowUndoTest, EscPutsThePendingRowBackWholeWithoutAsking) {
    open();
    FlexGrid& g = grid();
    type(4, 1, u"Patricio"_s);
    type(4, 6, u"26"_s);
    ASSERT_EQ(keptFiles().size(), 1);
    press(&g, Qt::Key_Escape);
    EXPECT_EQ(g.TextMatrix(4, 1), u"Patricio O'Connor"_s);
    EXPECT_EQ(g.TextMatrix(4, 6), u"25"_s);
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_TRUE(keptFiles().isEmpty());
    undoKey(); // nothing left to undo
    EXPECT_EQ(g.TextMatrix(4, 1), u"Patricio O'Connor"_s);
    press(&g, Qt::Key_Escape); // not pending: nothing
    EXPECT_EQ(g.Rows(), 13);
    EXPECT_EQ(g.Row(), 4);

    click(5, 1);
    press(&g, Qt::Key_Insert);
    type(5, 1, u"Arrepentido"_s);
    type(5, 2, u"Sin calle"_s);
    ASSERT_TRUE(w->state.gRegistroNuevo);
    press(&g, Qt::Key_Escape);
    EXPECT_EQ(g.TextMatrix(5, 1), QString());
    EXPECT_EQ(g.TextMatrix(5, 2), QString());
    EXPECT_TRUE(w->state.gRegistroNuevo);
    EXPECT_TRUE(keptFiles().isEmpty());
    press(&g, Qt::Key_Escape);
    EXPECT_FALSE(w->state.gRegistroNuevo);
    EXPECT_EQ(g.TextMatrix(5, 1), u"Alberto"_s); // its row gone
    moveAway(2);
    w->close();
    EXPECT_EQ(stored(u"SELECT count(*) FROM MA_contactos"_s), u"12"_s);
    EXPECT_EQ(row(4), u"Patricio O'Connor|Calle 4|25"_s);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

// Ctrl+D with one column selected over several rows writes the top cell's text into each of the
// others, row by row; a row the database refuses stays pending with it and the rest are not
// touched. Any other selection fills nothing.
TEST_F(RowUndoTest, CtrlDFillsDownRowByRowAndStopsAtARefusedRow) {
    open();
    FlexGrid& g = grid();
    db->exec(u"CREATE TABLE escrituras (id int);"
             "CREATE TRIGGER cuenta AFTER UPDATE ON MA_contactos BEGIN "
             "INSERT INTO escrituras VALUES (NEW.id); END;"_s);
    const auto writes = [&] {
        return stored(u"SELECT ifnull(group_concat(id, ','), '') FROM escrituras"_s);
    };
    // One cell, or two columns: nothing.
    click(5, 2);
    press(&g, Qt::Key_D, Qt::ControlModifier);
    press(&g, Qt::Key_Down, Qt::ShiftModifier);
    press(&g, Qt::Key_Right, Qt::ShiftModifier);
    press(&g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(writes(), QString());
    EXPECT_EQ(g.TextMatrix(6, 2), u"Calle 6"_s);

    // Selected from the bottom up: the top cell is still the one copied.
    click(8, 2);
    for (int i = 0; i < 3; ++i)
        press(&g, Qt::Key_Up, Qt::ShiftModifier);
    press(&g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(writes(), u"6,7,8"_s);
    EXPECT_EQ(stored(u"SELECT group_concat(Domicilio, ',') FROM MA_contactos WHERE id IN "
                     "(5,6,7,8)"_s),
              u"Calle 5,Calle 5,Calle 5,Calle 5"_s);
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_EQ(std::min(g.Row(), g.RowSel()), 5);
    EXPECT_EQ(std::max(g.Row(), g.RowSel()), 8);

    // A refused row stops the fill: it stays pending with the text, and the rows after it wait.
    db->exec(u"DELETE FROM escrituras;"
             "CREATE TRIGGER bloqueo BEFORE UPDATE ON MA_contactos WHEN NEW.id = 11"
             " BEGIN SELECT RAISE(ABORT, 'registro bloqueado'); END;"_s);
    operatorAnswers.reportError(Prompt::Abort).message(Prompt::Ok);
    click(10, 6);
    press(&g, Qt::Key_Down, Qt::ShiftModifier);
    press(&g, Qt::Key_Down, Qt::ShiftModifier);
    press(&g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(writes(), QString());
    EXPECT_EQ(g.TextMatrix(11, 6), u"15"_s);
    EXPECT_EQ(g.TextMatrix(12, 6), u"17"_s);
    EXPECT_EQ(w->state.gFilaPendiente, 11);
    EXPECT_TRUE(operatorAnswers.exhausted());
    // Still pending, not written: Ctrl+Z takes the filled text back.
    undoKey();
    EXPECT_EQ(g.TextMatrix(11, 6), u"16"_s);
    EXPECT_EQ(w->state.gFilaPendiente, 0);
}

// The grid's context menu holds both, with their keys, in a block of their own.
TEST_F(RowUndoTest, TheContextMenuOffersFillDownAndUndo) {
    open();
    click(2, 1);
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? u"-"_s : a->text() + u" "_s + a->shortcut().toString());
        menu->close();
    });
    QTest::keyClick(&grid(), Qt::Key_F10, Qt::ShiftModifier);
    const QString joined = texts.join(u"|"_s);
    EXPECT_TRUE(joined.contains(u"-|Rellenar hacia abajo Ctrl+D|Deshacer Ctrl+Z|-"_s) ||
                joined.endsWith(u"-|Rellenar hacia abajo Ctrl+D|Deshacer Ctrl+Z"_s))
        << joined.toStdString();
}

} // namespace
