#include "contacts/session/EditSession.h"
#include "TableSource.h"
#include "contacts/recovery/RecoveryFile.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Announced {
    std::vector<int> rows;
    std::vector<std::vector<int>> failures; // refused cells of each failure told; empty: forgotten
};

class EditSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.pendingChanged = [this](int row) { told.rows.push_back(row); };
        session.failureChanged = [this](const EditSession::Failure* f) {
            told.failures.push_back(f ? f->refused : std::vector<int>{});
        };
        session.setLoaded(std::make_shared<TableSource>(
            QStringList{u"id"_s, u"Nombre"_s, u"Saldo"_s},
            std::vector<std::vector<Variant>>{{Variant(1), Variant(u"Ana"_s), Variant(10.5)},
                                              {Variant(2), Variant(u"Luis"_s), Variant(-3.0)}}));
    }
    EditSession session;
    Announced told;
};

// The pending row is an int decided in one place, and every change of it but a deletion's pointer
// is told; settling forgets the begun record and the failure with it.
TEST_F(EditSessionTest, PendingRowIsDecidedAndToldInOnePlace) {
    EXPECT_FALSE(session.pending());
    session.setPending(3);
    EXPECT_EQ(session.state().gFilaPendiente, 3);
    EXPECT_FALSE(session.newRecord());
    session.beginRecord(5);
    EXPECT_EQ(session.pendingRow(), 5);
    EXPECT_TRUE(session.state().gRegistroNuevo);
    session.setPending(7, false); // a row pointed at for a deletion: not marked pending
    EXPECT_EQ(session.pendingRow(), 7);
    session.fail({7, 42, {u"7"_s, u"x"_s}, {2}, 1});
    session.settle();
    EXPECT_EQ(session.pendingRow(), 0);
    EXPECT_FALSE(session.newRecord());
    EXPECT_FALSE(session.failure().has_value());
    EXPECT_EQ(told.rows, (std::vector<int>{3, 5, 0}));
    EXPECT_EQ(told.failures, (std::vector<std::vector<int>>{{2}, {}}));
}

// A failed write holds while the row shows what it showed then; the cell to go back to is the
// first refused one, else the first that was to be written. A second failure replaces the first
// (its marks are cleared before the new ones show), and a reload forgets it.
TEST_F(EditSessionTest, FailureStateAndTheCellToGoBackTo) {
    EXPECT_EQ(session.refusedColumn(), -1);
    const QStringList texts{u"1"_s, u"Ana María"_s, u"abc"_s};
    session.fail({1, 9, texts, {2, 1}, 1});
    EXPECT_EQ(session.refusedColumn(), 2);
    EXPECT_TRUE(session.failedUnchanged(9, texts));
    EXPECT_FALSE(session.failedUnchanged(9, {u"1"_s, u"Ana María"_s, u"12"_s}));
    EXPECT_FALSE(session.failedUnchanged(10, texts));
    session.fail({1, 9, texts, {}, 1});
    EXPECT_EQ(session.refusedColumn(), 1);
    EXPECT_EQ(told.failures, (std::vector<std::vector<int>>{{2, 1}, {}, {}}));
    session.setLoaded(nullptr);
    EXPECT_FALSE(session.failure().has_value());
    EXPECT_EQ(session.refusedColumn(), -1);
}

// What a cell holds in the database: the loaded value until this window writes it; compared by
// value, so a number's display never makes someone else's change out of nothing. A reload
// forgets the writes, and a row added in the grid knows only what was written into it.
TEST_F(EditSessionTest, StoredValuesFollowTheLoadAndTheWrites) {
    const EditSession::Cell name{100, 0, 1};
    const EditSession::Cell saldo{100, 0, 2};
    EXPECT_EQ(session.storedText(name), u"Ana"_s);
    EXPECT_TRUE(session.storedUnchanged(saldo, Variant(10.50)));
    EXPECT_FALSE(session.storedUnchanged(saldo, Variant(11.0)));
    session.remember(name, u"Ana María"_s, Variant(u"Ana María"_s));
    EXPECT_EQ(session.storedText(name), u"Ana María"_s);
    EXPECT_FALSE(session.storedUnchanged(name, Variant(u"Ana"_s)));
    session.rememberReadBefore(saldo, u"10,5"_s);
    EXPECT_EQ(session.readBefore(saldo), u"10,5"_s);
    session.remember(saldo, u"11"_s, Variant(11.0)); // written: nothing left to ask about
    EXPECT_FALSE(session.readBefore(saldo).has_value());
    const EditSession::Cell added{200, -1, 1};
    EXPECT_EQ(session.storedText(added), QString());
    session.markWrittenRecord(200);
    EXPECT_TRUE(session.writtenRecord(200));
    session.setLoaded(nullptr);
    EXPECT_EQ(session.storedText(name), QString());
    EXPECT_FALSE(session.writtenRecord(200));
}

// Each cell change of the pending row is undone in turn, newest first, back to the row as it was
// read; a change that changes nothing is not kept, and nothing is undone once the row is written,
// dropped, or another row is pending.
TEST_F(EditSessionTest, UndoTakesBackThePendingRowsChangesNewestFirst) {
    EXPECT_FALSE(session.undo().has_value());
    session.setPending(2);
    session.changed(2, 1, u"Luis"_s, u"Luisa"_s);
    session.changed(2, 2, u"-3"_s, u"-3"_s); // unchanged: not kept
    session.changed(2, 2, u"-3"_s, u"4"_s);
    session.changed(2, 1, u"Luisa"_s, u"Luisina"_s);
    ASSERT_TRUE(session.canUndo());
    const auto first = session.undo();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->column, 1);
    EXPECT_EQ(first->before, u"Luisa"_s);
    EXPECT_EQ(session.undo()->before, u"-3"_s);
    EXPECT_EQ(session.undo()->before, u"Luis"_s);
    EXPECT_FALSE(session.undo().has_value());
    EXPECT_EQ(session.pendingRow(), 2); // undoing decides nothing about the pending row

    // Written (settled): nothing left to undo, even on the same row.
    session.changed(2, 1, u"Luis"_s, u"Luisa"_s);
    session.settle();
    EXPECT_FALSE(session.canUndo());
    session.setPending(2);
    EXPECT_FALSE(session.undo().has_value());

    // Changes of another row start anew; the earlier row's are gone with its turn.
    session.changed(2, 1, u"Luis"_s, u"Luisa"_s);
    session.setPending(1);
    EXPECT_FALSE(session.undo().has_value());
    session.changed(1, 1, u"Ana"_s, u"Anabel"_s);
    session.setPending(1); // the same row again (the editor taking the focus): kept
    EXPECT_EQ(session.undo()->before, u"Ana"_s);

    // A reload forgets them too.
    session.changed(1, 1, u"Ana"_s, u"Anabel"_s);
    session.setLoaded(nullptr);
    EXPECT_FALSE(session.undo().has_value());
}

// A write that took part of the row (the rest refused) leaves the written cells out of reach of
// undo: going back past a written value would undo a saved change. The other cells stay undoable.
TEST_F(EditSessionTest, AWrittenCellIsNoLongerUndone) {
    session.setPending(1);
    session.changed(1, 1, u"Ana"_s, u"Anabel"_s);
    session.changed(1, 2, u"10,5"_s, u"abc"_s);
    session.changed(1, 1, u"Anabel"_s, u"Ana Bel"_s);
    session.remember({100, 0, 1}, u"Ana Bel"_s, Variant(u"Ana Bel"_s));
    const auto left = session.undo();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->column, 2);
    EXPECT_FALSE(session.undo().has_value());
    // A pending row changed before it was pending (a paste fills, then marks it): kept.
    session.settle();
    session.changed(3, 1, u""_s, u"Nuevo"_s);
    session.beginRecord(3);
    EXPECT_EQ(session.undo()->before, QString());
}

// The recovery file follows the session: a row to keep is written there, none removes it; a
// session without a file keeps nothing and fails nothing.
TEST_F(EditSessionTest, RecoverySavesGoThroughTheSession) {
    PendingRow row{
        u"MA_contactos"_s,       false, u"1"_s, {u"id"_s, u"Nombre"_s}, {u"1"_s, u"Ana"_s},
        {u"1"_s, u"Ana María"_s}};
    session.keep(row); // no file: nothing happens
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecoveryFile file(folder.path(), u"Provider=SQLite;Data Source=/tmp/x.db;"_s);
    session.setRecovery(&file);
    session.keep(row);
    EXPECT_TRUE(file.holdsRow());
    EXPECT_TRUE(QFile::exists(file.path()));
    session.keep(std::nullopt);
    EXPECT_FALSE(file.holdsRow());
    EXPECT_FALSE(QFile::exists(file.path()));
}

} // namespace
