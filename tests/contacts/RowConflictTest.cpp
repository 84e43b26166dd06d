// A row write meets what another operator did to the same record meanwhile: a field changed (asked
// about on its own), changed again while the question is open, or the record deleted. The other
// operator writes straight into the database file; the database is read back.
#include "ContactsWindowFixture.h"
#include "contacts/session/FieldConflicts.h"

namespace {

using RowConflict = ContactsWindow;

QString row(int id) {
    return QStringLiteral(
               "SELECT nombre || '|' || ifnull(Domicilio, '') || '|' || ifnull(Edad, '') "
               "FROM MA_contactos WHERE id = %1")
        .arg(id);
}

TEST_F(RowConflict, NoToOneFieldKeepsOnlyThatFieldAndWritesTheOthers) {
    open();
    ScriptedPrompts operatorAnswers;
    db->exec(QStringLiteral("UPDATE MA_contactos SET nombre = 'Ajena' WHERE id = 6"));
    type(6, 1, QStringLiteral("Mía"));
    type(6, 2, QStringLiteral("Calle mía"));
    type(6, 6, QStringLiteral("61"));
    operatorAnswers.message(Prompt::No);
    moveAway(8);
    EXPECT_EQ(stored(row(6)), QStringLiteral("Ajena|Calle mía|61"));
    EXPECT_EQ(grid().TextMatrix(6, 1), QStringLiteral("Ajena"));
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    // The question names the field, the record and what "No" keeps.
    const auto asked = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Registro modificado"));
    EXPECT_EQ(asked[0].text,
              FieldConflicts::question(QStringLiteral("nombre"), QStringLiteral("6"),
                                       QStringLiteral("Daniel"), QStringLiteral("Ajena"),
                                       QStringLiteral("Mía"),
                                       {QStringLiteral("Domicilio"), QStringLiteral("Edad")}));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Domicilio, Edad se graban igual")));

    // Two fields changed by both: each asked on its own, each answer for its field alone.
    db->exec(QStringLiteral(
        "UPDATE MA_contactos SET nombre = 'Otra', Domicilio = 'Otra calle' WHERE id = 7"));
    type(7, 1, QStringLiteral("Mía"));
    type(7, 2, QStringLiteral("Calle mía"));
    operatorAnswers.message(Prompt::Yes).message(Prompt::No);
    moveAway(9);
    EXPECT_EQ(stored(row(7)), QStringLiteral("Mía|Otra calle|70"));
    EXPECT_EQ(grid().TextMatrix(7, 2), QStringLiteral("Otra calle"));
    EXPECT_TRUE(operatorAnswers.exhausted());
    EXPECT_TRUE(operatorAnswers.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
}

TEST_F(RowConflict, AValueChangedWhileTheQuestionIsOpenIsAskedAgainWithTheNewValue) {
    open();
    ScriptedPrompts operatorAnswers;
    db->exec(QStringLiteral("UPDATE MA_contactos SET nombre = 'Ajena' WHERE id = 6"));
    type(6, 1, QStringLiteral("Mía"));
    type(6, 2, QStringLiteral("Calle mía"));
    // "Sí" to the first question, given after the other operator changed the value again and a
    // field the first question did not ask about.
    operatorAnswers
        .message(Prompt::Yes,
                 [&] {
                     db->exec(QStringLiteral("UPDATE MA_contactos SET nombre = 'Ajena otra vez', "
                                             "Domicilio = 'Ajena calle' WHERE id = 6"));
                 })
        .message(Prompt::Yes)
        .message(Prompt::No);
    moveAway(8);
    const auto asked = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Valor actual: Ajena\n")));
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("Valor actual: Ajena otra vez\n")));
    EXPECT_TRUE(asked[2].text.contains(QStringLiteral("campo Domicilio")));
    EXPECT_EQ(stored(row(6)), QStringLiteral("Mía|Ajena calle|60"));
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_TRUE(operatorAnswers.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
}

TEST_F(RowConflict, ADeletedRecordIsInsertedAgainDroppedOrLeftPendingNeverRetried) {
    open();
    ScriptedPrompts operatorAnswers;
    FlexGrid& g = grid();
    const QString count = QStringLiteral("SELECT count(*) FROM MA_contactos");
    // "Insertar de nuevo": a new record with the row's values, under a key the database gives.
    db->exec(QStringLiteral("DELETE FROM MA_contactos WHERE id = 9"));
    type(9, 1, QStringLiteral("Gaby"));
    operatorAnswers.choice(0);
    moveAway(11);
    const auto offered = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Choice);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].title, QStringLiteral("Registro eliminado"));
    EXPECT_EQ(offered[0].captions,
              QStringList({QStringLiteral("&Insertar de nuevo"), QStringLiteral("&Descartar"),
                           QStringLiteral("&Cancelar")}));
    EXPECT_TRUE(offered[0].text.startsWith(
        QStringLiteral("El registro 9 ya no está en la base de datos: otro operador lo eliminó.")));
    EXPECT_EQ(stored(count), QStringLiteral("12"));
    EXPECT_EQ(stored(QStringLiteral("SELECT id || '|' || Domicilio || '|' || Edad FROM "
                                    "MA_contactos WHERE nombre = 'Gaby'")),
              QStringLiteral("13|Calle 9|90"));
    EXPECT_EQ(g.TextMatrix(9, 0), QStringLiteral("13"));
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_FALSE(w->state.gRegistroNuevo);

    // "Cancelar": the row stays pending, and moving away and back asks nothing more.
    db->exec(QStringLiteral("DELETE FROM MA_contactos WHERE id = 10"));
    type(10, 1, QStringLiteral("Huguito"));
    operatorAnswers.choice(2);
    moveAway(3);
    EXPECT_EQ(w->state.gFilaPendiente, 10);
    click(10, 2);
    click(4, 1);
    // "Descartar", asked again when the window closes: the row leaves the grid, nothing written.
    operatorAnswers.choice(1);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(operatorAnswers.recordsOf(ScriptedPrompts::Kind::Choice).size(), 3u);
    EXPECT_EQ(stored(count), QStringLiteral("11"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM MA_contactos WHERE nombre = 'Huguito'")),
              QStringLiteral("0"));
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_TRUE(operatorAnswers.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
}

TEST_F(RowConflict, ARecordDeletedWhileTheQuestionIsOpenIsOfferedNotRetried) {
    open();
    ScriptedPrompts operatorAnswers;
    db->exec(QStringLiteral("UPDATE MA_contactos SET nombre = 'Ajena' WHERE id = 6"));
    type(6, 1, QStringLiteral("Mía"));
    operatorAnswers
        .message(Prompt::Yes,
                 [&] { db->exec(QStringLiteral("DELETE FROM MA_contactos WHERE id = 6")); })
        .choice(1);
    moveAway(8);
    EXPECT_EQ(grid().TextMatrix(6, 1), QStringLiteral("Elena"));
    EXPECT_EQ(grid().Rows(), 12);
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM MA_contactos")), QStringLiteral("11"));
    EXPECT_TRUE(operatorAnswers.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
}

TEST(FieldConflicts, AnAnswerHoldsForTheValueItsQuestionShowed) {
    FieldConflicts conflicts;
    EXPECT_FALSE(conflicts.answered(1, Variant(QStringLiteral("Ajena"))));
    conflicts.answer(1, Variant(QStringLiteral("Ajena")), FieldConflicts::Answer::Keep);
    EXPECT_EQ(conflicts.answered(1, Variant(QStringLiteral("Ajena"))),
              FieldConflicts::Answer::Keep);
    EXPECT_FALSE(conflicts.answered(1, Variant(QStringLiteral("Otra"))));
    EXPECT_FALSE(conflicts.answered(2, Variant(QStringLiteral("Ajena"))));
    // Numbers by number, whatever their type; Null and Empty alike.
    conflicts.answer(3, Variant(1.5), FieldConflicts::Answer::Replace);
    EXPECT_EQ(conflicts.answered(3, Variant(Currency{15000})), FieldConflicts::Answer::Replace);
    conflicts.answer(4, Variant::null(), FieldConflicts::Answer::Keep);
    EXPECT_EQ(conflicts.answered(4, Variant()), FieldConflicts::Answer::Keep);
    EXPECT_FALSE(conflicts.answered(4, Variant(QString())));
    // The question says what "No" keeps, with or without other fields.
    EXPECT_TRUE(FieldConflicts::question(QStringLiteral("Saldo"), QStringLiteral(" 7 "),
                                         QStringLiteral("1"), QStringLiteral("2"),
                                         QStringLiteral("3"), {})
                    .endsWith(QStringLiteral("Si responde No, el campo Saldo conserva el valor "
                                             "actual.")));
}

} // namespace
