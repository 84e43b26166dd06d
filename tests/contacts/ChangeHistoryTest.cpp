// The history of saved changes in the real window on a real SQLite file: every committed write is
// journaled with its values before and after, a journal that cannot be written never stops a
// write and is told once, and the entries are undone through the window's own writes, asking
// about what another operator changed since.
#include "ContactsWindowFixture.h"
#include "contacts/history/Journal.h"
#include "contacts/history/JournalRecorder.h"
#include "contacts/recovery/RecoveryFile.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct ChangeHistoryWindow : ContactsWindow {
    QString journalPath() const { return Journal::fileIn(programDir.path()); }
    // The journal's entries of the window's table, newest first.
    QList<Journal::Entry> entries() {
        Journal journal(journalPath());
        Journal::Query q;
        q.database = RecoveryFileDatabase();
        q.table = u"MA_contactos"_s;
        return journal.entries(q);
    }
    QString RecoveryFileDatabase() const;
    static const Journal::Field* field(const Journal::Entry& e, const QString& name) {
        for (const Journal::Field& f : e.fields) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
        }
        return nullptr;
    }
    // Opens "Historial de cambios" (Ctrl+H's action) and undoes its newest entry (or, with a key,
    // the newest of that record), as the operator does with the dialog's button; `answers`
    // scripts what the undo asks.
    void undoNewest(ScriptedPrompts& operatorAnswers, const QString& key = {},
                    const std::function<void()>& answers = {}) {
        operatorAnswers.dialog([key](QDialog& d) {
            if (!key.isEmpty()) d.findChild<QLineEdit*>(u"txtRegistro"_s)->setText(key);
            auto* list = d.findChild<QTreeWidget*>(u"lstCambios"_s);
            ASSERT_GT(list->topLevelItemCount(), 0);
            list->setCurrentItem(list->topLevelItem(0));
            d.findChild<QPushButton*>(u"cmdDeshacer"_s)->click();
            d.reject();
        });
        if (answers) answers();
        w->findChild<QAction*>(u"Historial"_s)->trigger();
        // The dialog gone, the window is the operator's again.
        QApplication::setActiveWindow(w.get());
    }
};

} // namespace

QString ChangeHistoryWindow::RecoveryFileDatabase() const {
    return RecoveryFile::databaseOf(w->connectionString);
}

TEST_F(ChangeHistoryWindow, EveryCommittedWriteIsJournaledWithItsValuesBeforeAndAfter) {
    open();
    ScriptedPrompts operatorAnswers;
    type(2, 1, u"Roberto"_s);
    type(2, 6, u"42"_s);
    moveAway(5);
    ASSERT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 2"_s), u"Roberto"_s);

    // A deletion keeps the whole record.
    operatorAnswers.message(Prompt::Ok);
    click(3, 1);
    QTest::keyClick(&grid(), Qt::Key_Delete);
    ASSERT_EQ(stored(u"SELECT count(*) FROM MA_contactos WHERE id = 3"_s), u"0"_s);

    // A new record: every field after, nothing before.
    FlexGrid& g = grid();
    click(5, 1);
    QTest::keyClick(&g, Qt::Key_Insert);
    type(5, 1, u"Nuevo"_s);
    moveAway(8);
    const QString newKey = stored(u"SELECT id FROM MA_contactos WHERE nombre = 'Nuevo'"_s);
    ASSERT_FALSE(newKey.isEmpty());

    const QList<Journal::Entry> e = entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[2].kind, Journal::Kind::Update);
    EXPECT_EQ(e[2].key, u"2"_s);
    EXPECT_EQ(e[2].operatorName, u"admin"_s);
    EXPECT_FALSE(e[2].database.contains(u"pwd"_s, Qt::CaseInsensitive));
    ASSERT_EQ(e[2].fields.size(), 2);
    EXPECT_EQ(e[2].fields[0].before, Variant(u"beto"_s));
    EXPECT_EQ(e[2].fields[0].after, Variant(u"Roberto"_s));
    EXPECT_EQ(e[2].fields[1].before.toInt64(), 41);
    EXPECT_EQ(e[2].fields[1].after.toInt64(), 42);

    EXPECT_EQ(e[1].kind, Journal::Kind::Delete);
    EXPECT_EQ(e[1].key, u"3"_s);
    ASSERT_EQ(e[1].fields.size(), 10);
    EXPECT_EQ(e[1].fields[1].before, Variant(u"Carla"_s));
    EXPECT_TRUE(e[1].fields[1].after.isNull());

    EXPECT_EQ(e[0].kind, Journal::Kind::Insert);
    EXPECT_EQ(e[0].key, newKey);
    ASSERT_NE(field(e[0], u"nombre"_s), nullptr);
    EXPECT_EQ(field(e[0], u"nombre"_s)->after, Variant(u"Nuevo"_s));
    EXPECT_TRUE(field(e[0], u"nombre"_s)->before.isNull());

    // The journal is the operator's alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(journalPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

TEST_F(ChangeHistoryWindow, AJournalThatCannotBeWrittenNeverStopsAWriteAndIsToldOnce) {
    // A file where the journal's folder should be: the journal can be neither made nor opened.
    QFile blocker(QFileInfo(journalPath()).absolutePath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Ok);
    type(2, 1, u"Uno"_s);
    moveAway(5);
    type(4, 1, u"Dos"_s);
    moveAway(6);
    EXPECT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 2"_s), u"Uno"_s);
    EXPECT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 4"_s), u"Dos"_s);
    const auto told = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, u"Historial de cambios"_s);
    EXPECT_TRUE(told[0].text.contains(u"Los cambios se graban igual"_s))
        << told[0].text.toStdString();
}

TEST_F(ChangeHistoryWindow, ASavedChangeIsUndoneAndTheUndoIsItselfUndone) {
    open();
    ScriptedPrompts operatorAnswers;
    type(2, 1, u"Roberto"_s);
    type(2, 2, u"Otra calle"_s);
    moveAway(5);
    undoNewest(operatorAnswers);
    EXPECT_EQ(stored(u"SELECT nombre || '|' || Domicilio FROM MA_contactos WHERE id = 2"_s),
              u"beto|Calle 2"_s);
    EXPECT_EQ(grid().TextMatrix(2, 1), u"beto"_s);
    QList<Journal::Entry> e = entries();
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].undoes, e[1].id);
    {
        Journal journal(journalPath());
        EXPECT_TRUE(journal.undone(e[1].id));
    }
    // The undo undone: the change is back.
    undoNewest(operatorAnswers);
    EXPECT_EQ(stored(u"SELECT nombre || '|' || Domicilio FROM MA_contactos WHERE id = 2"_s),
              u"Roberto|Otra calle"_s);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

TEST_F(ChangeHistoryWindow, AnotherOperatorsLaterChangeIsShownWithTheThreeValuesAndChosen) {
    open();
    ScriptedPrompts operatorAnswers;
    type(2, 1, u"Roberto"_s);
    type(2, 2, u"Otra calle"_s);
    moveAway(5);
    db->exec(u"UPDATE MA_contactos SET nombre = 'Ajeno' WHERE id = 2"_s);
    // "Dejar el actual" on the name: the other's name stays, the address is undone.
    undoNewest(operatorAnswers, {}, [&] { operatorAnswers.choice(1); });
    EXPECT_EQ(stored(u"SELECT nombre || '|' || Domicilio FROM MA_contactos WHERE id = 2"_s),
              u"Ajeno|Calle 2"_s);
    const auto asked = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Choice);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(u"Antes del cambio: beto\nDespués del cambio: Roberto\n"
                                       "Ahora: Ajeno"_s))
        << asked[0].text.toStdString();

    // Another change, met again: "Volver al anterior" writes the earlier value over theirs.
    type(4, 1, u"Patricio"_s);
    moveAway(6);
    ASSERT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 4"_s), u"Patricio"_s);
    db->exec(u"UPDATE MA_contactos SET nombre = 'Otro' WHERE id = 4"_s);
    undoNewest(operatorAnswers, u"4"_s, [&] { operatorAnswers.choice(0); });
    EXPECT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 4"_s), u"Patricio O'Connor"_s);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

TEST_F(ChangeHistoryWindow, ADeletedRecordComesBackWithItsKeyOrWithANewOneWhenItIsTaken) {
    open();
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Ok);
    click(4, 1);
    QTest::keyClick(&grid(), Qt::Key_Delete);
    ASSERT_EQ(stored(u"SELECT count(*) FROM MA_contactos WHERE id = 4"_s), u"0"_s);
    undoNewest(operatorAnswers);
    EXPECT_EQ(stored(u"SELECT nombre || '|' || Domicilio || '|' || Edad FROM MA_contactos "
                     "WHERE id = 4"_s),
              u"Patricio O'Connor|Calle 4|25"_s);
    EXPECT_TRUE(
        stored(u"SELECT Alta FROM MA_contactos WHERE id = 4"_s).startsWith(u"2005-04-03"_s));
    EXPECT_EQ(grid().TextMatrix(grid().Row(), 0), u"4"_s);
    EXPECT_EQ(grid().TextMatrix(grid().Row(), 1), u"Patricio O'Connor"_s);

    // Deleted again, and meanwhile another record took its key: a new key, told.
    operatorAnswers.message(Prompt::Ok);
    QTest::keyClick(&grid(), Qt::Key_Delete);
    ASSERT_EQ(stored(u"SELECT count(*) FROM MA_contactos WHERE id = 4"_s), u"0"_s);
    db->exec(u"INSERT INTO MA_contactos (id, nombre) VALUES (4, 'Ocupa')"_s);
    undoNewest(operatorAnswers, {}, [&] { operatorAnswers.message(Prompt::Ok); });
    const QString key =
        stored(u"SELECT id FROM MA_contactos WHERE nombre = 'Patricio O''Connor'"_s);
    EXPECT_EQ(key, u"13"_s);
    EXPECT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 4"_s), u"Ocupa"_s);
    const auto told = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(told.back().text.contains(u"la clave nueva 13"_s))
        << told.back().text.toStdString();
    // The restored record, journaled as undoing the deletion, is undone by deleting it.
    const QList<Journal::Entry> e = entries();
    ASSERT_GE(e.size(), 2);
    EXPECT_EQ(e[0].kind, Journal::Kind::Insert);
    EXPECT_EQ(e[0].key, u"13"_s);
    EXPECT_EQ(e[0].undoes, e[1].id);
    undoNewest(operatorAnswers, {}, [&] { operatorAnswers.message(Prompt::Yes); });
    EXPECT_EQ(stored(u"SELECT count(*) FROM MA_contactos WHERE id = 13"_s), u"0"_s);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

TEST(JournalRecorderLimits, SettingsGiveTheLimitsAndBadValuesKeepTheDefaults) {
    const Journal::Limits set = JournalRecorder::limitsOf(u" 500 "_s, u"0"_s);
    EXPECT_EQ(set.entries, 500);
    EXPECT_EQ(set.days, 0);
    const Journal::Limits bad = JournalRecorder::limitsOf(u"mil"_s, u"-3"_s);
    EXPECT_EQ(bad.entries, Journal::Limits{}.entries);
    EXPECT_EQ(bad.days, Journal::Limits{}.days);
}
