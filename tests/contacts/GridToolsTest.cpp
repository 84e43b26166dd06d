// The grid's daily tools in the real window on a SQLite file: a filter from the current cell,
// Null drawn apart, the status line's counts and sums, the zoom box and the columns as the
// operator leaves them.
#include "ContactsWindowFixture.h"
#include "contacts/editing/ZoomBox.h"
#include "contacts/export/ExportNames.h"
#include "contacts/filter/FilterView.h"
#include "contacts/grid/ColumnLayout.h"
#include "contacts/grid/GridDelegate.h"
#include "contacts/grid/GridModel.h"
#include "contacts/grid/GridStatus.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Grid columns of the small table: 0 id, 1 nombre, 2 Domicilio, 3 Notas, 4 Alta, 5 Saldo,
// 6 Edad, 7 Activo, 8 Codigo, 9 Importe.
struct GridTools : ContactsWindow {
    ScriptedPrompts operatorAnswers;

    // The names of column 1 of every row shown.
    QStringList names() {
        QStringList out;
        for (int r = 1; r < grid().Rows(); ++r)
            out << grid().TextMatrix(r, 1);
        return out;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&grid(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    QAction* action(const QString& name) {
        for (QAction* a : grid().actions()) {
            if (a->objectName() == name) return a;
        }
        ADD_FAILURE() << "no action " << name.toStdString();
        return nullptr;
    }
};

TEST_F(GridTools, FiltersFromTheCurrentCellNarrowEachOtherAndKeepNulls) {
    open();
    // The rows whose yes/no is the current cell's: the filter strip shows it.
    click(2, 7);
    press(Qt::Key_F7);
    EXPECT_EQ(names(), (QStringList{u"beto"_s, u"Daniel"_s, u"Gabriela"_s}));
    EXPECT_TRUE(w->lblFiltro->isVisible());
    EXPECT_EQ(w->lblFiltro->text(), u"Filtro: Activo es Falso — 3 filas"_s);
    // Another cell narrows that filter; the criterion box holds both, for the filter view.
    click(1, 1);
    press(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(names(), (QStringList{u"Daniel"_s, u"Gabriela"_s}));
    EXPECT_EQ(w->FrmFiltro->txtCriteria->toPlainText(),
              u"MA_contactos.Activo = 0\nAnd (MA_contactos.nombre <> 'beto' Or "
              "MA_contactos.nombre Is Null)"_s);
    // "Quitar filtro", from its key: the whole table again.
    press(Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid().Rows(), 13);
    EXPECT_FALSE(w->lblFiltro->isVisible());

    // A Null cell filters by Null; leaving out a value keeps the rows that hold no value.
    click(3, 2);
    press(Qt::Key_F7);
    EXPECT_EQ(names(), QStringList{u"Carla"_s});
    w->FrmFiltro->cmdQuitar_Click();
    click(1, 2);
    press(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(grid().Rows() - 1, 11);
    EXPECT_TRUE(names().contains(u"Carla"_s)) << "a Null is no 'Calle 1'";
    w->FrmFiltro->cmdQuitar_Click();

    // A date names its day; money by its stored value.
    click(1, 4);
    press(Qt::Key_F7);
    EXPECT_EQ(names(), (QStringList{u"Ana"_s, u"Patricio O'Connor"_s}));
    w->FrmFiltro->cmdQuitar_Click();
    click(1, 5);
    press(Qt::Key_F7);
    EXPECT_EQ(names(), QStringList{u"Ana"_s});
    w->FrmFiltro->cmdQuitar_Click();

    // A text that the field holds: quotes doubled, % a letter; nothing found is told and the
    // rows of before come back.
    operatorAnswers.input(u"O'C"_s);
    click(1, 1);
    press(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList{u"Patricio O'Connor"_s});
    operatorAnswers.input(u"%"_s).message(Prompt::Ok);
    click(1, 1);
    press(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList{u"Patricio O'Connor"_s});
    ASSERT_EQ(operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message).size(), 1u);
    EXPECT_TRUE(operatorAnswers.records().back().text.startsWith(u"Ninguna fila cumple"_s));
    // A number field is no text to look into.
    click(1, 6);
    operatorAnswers.message(Prompt::Ok);
    press(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(operatorAnswers.exhausted());
    EXPECT_EQ(names(), QStringList{u"Patricio O'Connor"_s});
    // The table is untouched by all of it.
    EXPECT_EQ(stored(u"SELECT COUNT(*) FROM MA_contactos"_s), u"12"_s);
}

TEST_F(GridTools, TheStripTellsTheBuildersAndTheCellsConditionsInWords) {
    open();
    FilterView& f = *w->FrmFiltro;
    const auto compare = [&](int field, int op, const QString& value, QPushButton* join) {
        f.cboField->setCurrentIndex(field);
        f.cboOperator->setCurrentIndex(op);
        f.cboValue->setEditText(value);
        join->click();
    };
    // The builder's lines, by the grid's titles, the number in the operator's form.
    w->Toolbar2_ButtonClick(u"Filtro"_s);
    compare(1, 6, u"%a%"_s, f.cmdAnd); // Like
    compare(5, 3, u"8"_s, f.cmdAnd);   // >=
    f.cmdOK->click();
    EXPECT_EQ(names(), (QStringList{u"Ana"_s, u"Alberto"_s, u"Elena"_s, u"Fabián"_s, u"Gabriela"_s,
                                    u"Juan"_s}));
    EXPECT_EQ(w->lblFiltro->text(),
              u"Filtro: nombre contiene \"a\" y Saldo mayor o igual que 8,00 — 6 filas"_s);
    // A condition from a cell joins them; the statement stays in the tip.
    click(5, 7);
    press(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(names().size(), 5);
    EXPECT_EQ(w->lblFiltro->text(), u"Filtro: nombre contiene \"a\" y Saldo mayor o igual que "
                                    "8,00 y Activo no es Falso — 5 filas"_s);
    EXPECT_TRUE(w->lblFiltro->toolTip().contains(
        u"WHERE ((MA_contactos.nombre Like '%a%') And (MA_contactos.Saldo >= 8))"_s))
        << w->lblFiltro->toolTip().toStdString();
    // The builder goes on from there; "o" over all of it puts it in parentheses.
    w->Toolbar2_ButtonClick(u"Filtro"_s);
    compare(6, 0, u"15"_s, f.cmdOr);
    f.cmdOK->click();
    EXPECT_EQ(names().size(), 6);
    // The strip shortens what does not fit; its tip holds it all.
    EXPECT_TRUE(w->lblFiltro->text().startsWith(u"Filtro: (nombre contiene"_s));
    EXPECT_TRUE(w->lblFiltro->toolTip().startsWith(
        u"(nombre contiene \"a\" y Saldo mayor o igual que 8,00 y Activo no es Falso) o Edad es "
        "15\n\nWHERE "_s))
        << w->lblFiltro->toolTip().toStdString();
    // A statement the operator edited shows as the statement, and so does what narrows it.
    w->Toolbar2_ButtonClick(u"Filtro"_s);
    f.txtCriteria->setPlainText(f.txtCriteria->toPlainText().replace(u"15"_s, u"16"_s));
    f.cmdOK->click();
    EXPECT_TRUE(w->lblFiltro->text().startsWith(u"Filtro (sentencia escrita a mano): (("_s))
        << w->lblFiltro->text().toStdString();
    EXPECT_TRUE(w->lblFiltro->text().endsWith(u" — 6 filas"_s));
    click(1, 1);
    press(Qt::Key_F7);
    EXPECT_EQ(names(), QStringList{u"Ana"_s});
    EXPECT_TRUE(w->lblFiltro->text().startsWith(u"Filtro (sentencia escrita a mano): "_s));
    // A condition that finds nothing leaves the words of before.
    w->cmdQuitarFiltro->click();
    click(2, 4);
    press(Qt::Key_F7);
    EXPECT_EQ(w->lblFiltro->text(), u"Filtro: Alta es 31/01/2006 — 1 fila"_s);
    operatorAnswers.input(u"zz"_s).message(Prompt::Ok);
    click(1, 1);
    press(Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(w->lblFiltro->text(), u"Filtro: Alta es 31/01/2006 — 1 fila"_s);
    // A Null cell, and a text the operator typed that looks like markup, shown as it is.
    w->cmdQuitarFiltro->click();
    click(3, 2);
    press(Qt::Key_F7);
    EXPECT_EQ(w->lblFiltro->text(), u"Filtro: Domicilio está vacío (nulo) — 1 fila"_s);
    w->Toolbar2_ButtonClick(u"Filtro"_s);
    f.txtCriteria->clear();
    compare(1, 1, u"<b>x</b>"_s, f.cmdAnd); // <>
    f.cmdOK->click();
    EXPECT_EQ(w->lblFiltro->text(), u"Filtro: nombre no es \"<b>x</b>\" — 12 filas"_s);
    EXPECT_EQ(w->lblFiltro->textFormat(), Qt::PlainText);
    EXPECT_TRUE(w->lblFiltro->toolTip().contains(u"&lt;b&gt;x&lt;/b&gt;"_s));
    EXPECT_TRUE(operatorAnswers.exhausted());
}

TEST_F(GridTools, FilterFromACellWritesThePendingRowFirst) {
    open();
    type(5, 1, u"Alberta"_s);
    click(5, 1);
    press(Qt::Key_F7);
    EXPECT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 5"_s), u"Alberta"_s);
    EXPECT_EQ(names(), QStringList{u"Alberta"_s});
}

// The delegate's options, as it paints them.
struct DelegateProbe : GridDelegate {
    using GridDelegate::GridDelegate;
    using GridDelegate::initStyleOption;
};

TEST_F(GridTools, NullIsDrawnApartAndNeverCopied) {
    open(contactsSchema() + u"UPDATE MA_contactos SET Notas = '' WHERE id = 5;"_s);
    const QAbstractItemModel& m = *grid().model();
    const QModelIndex null = m.index(2, 2);  // Carla's Domicilio
    const QModelIndex empty = m.index(4, 3); // Alberto's Notas, ''
    EXPECT_TRUE(m.data(null, GridModel::NullRole).toBool());
    EXPECT_FALSE(m.data(empty, GridModel::NullRole).toBool());
    EXPECT_EQ(grid().TextMatrix(3, 2), QString());
    DelegateProbe probe(grid());
    QStyleOptionViewItem o;
    probe.initStyleOption(&o, null);
    EXPECT_EQ(o.text, GridDelegate::nullMark());
    EXPECT_TRUE(o.font.italic());
    QStyleOptionViewItem e;
    probe.initStyleOption(&e, empty);
    EXPECT_EQ(e.text, QString());
    // A copy holds the cell's text, not the mark.
    click(3, 2);
    grid().setColSel(3);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"\t\n"_s);
    // A value typed over the Null is no Null any more.
    type(3, 2, u"Calle 3"_s);
    EXPECT_FALSE(m.data(null, GridModel::NullRole).toBool());
}

TEST_F(GridTools, TheStatusLineCountsRowsAndSumsTheSelectedNumbers) {
    open();
    GridStatus& status = *w->lblEstado;
    EXPECT_EQ(status.text(), u"12 filas"_s);
    // Money with cents and a Null: two numbers among three cells.
    click(1, 5);
    grid().setRowSel(3);
    status.recount();
    EXPECT_EQ(status.text(),
              u"12 filas   Selección: 3 celdas, 2 números: suma 7,5, promedio 3,75"_s);
    // A typed cell counts by what it shows; sums in the operator's form, thousands and all.
    type(1, 6, u"1000"_s);
    click(1, 6);
    grid().setRowSel(12);
    status.recount();
    EXPECT_EQ(status.text(),
              u"12 filas   Selección: 12 celdas, 11 números: suma 1.464, promedio 133,09"_s);
    // Dates and texts are cells, not numbers.
    click(1, 3);
    grid().setColSel(4);
    grid().setRowSel(2);
    status.recount();
    EXPECT_EQ(status.text(), u"12 filas   Selección: 4 celdas"_s);
    // The count follows a filter.
    click(2, 7);
    press(Qt::Key_F7);
    status.recount();
    EXPECT_EQ(status.text(), u"3 filas"_s);
}

TEST_F(GridTools, TheZoomBoxWritesThroughTheChecksOfTyping) {
    open();
    // Shift+F2 on the grid; the scripted box leaves no window active, so it is given back.
    const auto zoom = [&] {
        QApplication::setActiveWindow(w.get());
        grid().setFocus();
        press(Qt::Key_F2, Qt::ShiftModifier);
    };
    const auto typeInBox = [](const QString& text) {
        return [text](QDialog& d) {
            auto& box = static_cast<ZoomBox&>(d);
            box.txtZoom->setPlainText(text);
            box.cmdAceptar->click();
        };
    };
    // A long text on two lines, into the cell and the database.
    click(2, 3);
    operatorAnswers.dialog(typeInBox(u"Primera línea\nSegunda línea"_s));
    zoom();
    EXPECT_EQ(grid().TextMatrix(2, 3), u"Primera línea\nSegunda línea"_s);
    moveAway(4);
    EXPECT_EQ(stored(u"SELECT Notas FROM MA_contactos WHERE id = 2"_s),
              u"Primera línea\nSegunda línea"_s);
    // A value the field refuses keeps the editor open with its message, as typing does; Esc
    // puts the cell back.
    click(1, 6);
    operatorAnswers.dialog(typeInBox(u"treinta"_s)).message(Prompt::Ok);
    zoom();
    EXPECT_TRUE(w->TxtEdit->isVisible());
    QTest::keyClick(w->TxtEdit, Qt::Key_Escape);
    EXPECT_EQ(grid().TextMatrix(1, 6), u"30"_s);
    // Too long for the field: told, and nothing goes in.
    click(1, 1);
    operatorAnswers.dialog(typeInBox(QString(30, u'x'))).message(Prompt::Ok);
    zoom();
    EXPECT_EQ(grid().TextMatrix(1, 1), u"Ana"_s);
    EXPECT_TRUE(operatorAnswers.records().back().text.contains(u"hasta 25"_s));
    // "Cancelar" leaves the cell; the key column's box only shows.
    operatorAnswers.dialog([](QDialog& d) {
        static_cast<ZoomBox&>(d).txtZoom->setPlainText(u"otro"_s);
        d.reject();
    });
    zoom();
    EXPECT_EQ(grid().TextMatrix(1, 1), u"Ana"_s);
    click(1, 0);
    operatorAnswers.dialog([](QDialog& d) {
        auto& box = static_cast<ZoomBox&>(d);
        EXPECT_TRUE(box.txtZoom->isReadOnly());
        EXPECT_FALSE(box.cmdAceptar->isVisible());
        d.reject();
    });
    zoom();
    EXPECT_TRUE(operatorAnswers.exhausted());
    EXPECT_EQ(stored(u"SELECT nombre || Edad FROM MA_contactos WHERE id = 1"_s), u"Ana30"_s);
}

TEST_F(GridTools, ColumnsAreKeptPerDatabaseAndTableAndComeBack) {
    open();
    const QString settings = programDir.filePath(u"config/contactos.conf"_s);
    w->keepColumns(settings);
    ColumnLayout& columns = w->columnLayout();
    QHeaderView& header = *grid().horizontalHeader();
    const int ownWidth = grid().ColWidth(5);
    // Hidden, moved and sized as the operator does; the key column stays.
    columns.setShown(2, false);
    columns.setShown(0, false);
    header.moveSection(header.visualIndex(6), 1);
    grid().setColWidth(5, ownWidth + 600);
    ASSERT_TRUE(columns.save());
    EXPECT_EQ(QFile(settings).permissions() & 0x0077, 0) << "the operator's file alone";
    EXPECT_EQ(QFile::permissions(settings), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Arrows and Tab go by the columns shown, in their order.
    click(1, 1);
    press(Qt::Key_Right);
    EXPECT_EQ(grid().Col(), 3);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(grid().Col(), 6);

    // The next start on the same database and table.
    w.reset();
    ModGlobal::resetForTests();
    ModGlobal::setProgramFolder(programDir.path());
    ModGlobal::setCommandLine(
        u"@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=;"_s.arg(db->path()));
    showWindow();
    w->keepColumns(settings);
    QHeaderView& again = *grid().horizontalHeader();
    EXPECT_TRUE(again.isSectionHidden(2));
    EXPECT_FALSE(again.isSectionHidden(0));
    EXPECT_EQ(again.visualIndex(6), 1);
    EXPECT_EQ(grid().ColWidth(5), ownWidth + 600);
    // A reload (a filter) keeps them.
    click(2, 7);
    press(Qt::Key_F7);
    EXPECT_TRUE(again.isSectionHidden(2));

    // Exports write the table's columns in the table's order, the hidden one too.
    const ExportNames::Opener previous =
        ExportNames::setOpener([](const QString&, const std::function<void()>&) {});
    const QString page = programDir.filePath(u"grilla.htm"_s);
    operatorAnswers.save(page);
    w->Toolbar2_ButtonClick(u"HTM"_s);
    ExportNames::setOpener(previous);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromLatin1(file.readAll());
    EXPECT_LT(html.indexOf(u"Domicilio"_s), html.indexOf(u"Edad"_s));
    EXPECT_LT(html.indexOf(u"nombre"_s), html.indexOf(u"Domicilio"_s));

    // "Restablecer columnas": the table's order and widths, and the file forgets them.
    w->columnLayout().restablecer->trigger();
    EXPECT_FALSE(again.isSectionHidden(2));
    EXPECT_EQ(again.visualIndex(6), 6);
    EXPECT_EQ(grid().ColWidth(5), ownWidth);
    EXPECT_TRUE(
        QSettings(settings, QSettings::IniFormat).childGroups().isEmpty() ||
        QSettings(settings, QSettings::IniFormat)
            .value(ColumnLayout::keyFor(w->connectionString, u"MA_contactos"_s) + u"/columnas"_s)
            .isNull());
}

TEST(ColumnLayoutKey, EachDatabaseTableAndOperatorHasItsOwnAndNoPassword) {
    const QString a = ColumnLayout::keyFor(
        u"Provider=PostgreSQL;Server=h;Database=ventas;Uid=juan;Pwd=secreto;"_s, u"MA_contactos"_s);
    EXPECT_EQ(a, ColumnLayout::keyFor(
                     u"Provider=PostgreSQL;Server=h;Database=ventas;Uid=juan;Pwd=otra;"_s,
                     u"ma_contactos"_s));
    EXPECT_NE(a, ColumnLayout::keyFor(
                     u"Provider=PostgreSQL;Server=h;Database=ventas;Uid=ana;Pwd=secreto;"_s,
                     u"MA_contactos"_s));
    EXPECT_NE(a, ColumnLayout::keyFor(
                     u"Provider=PostgreSQL;Server=h;Database=compras;Uid=juan;Pwd=secreto;"_s,
                     u"MA_contactos"_s));
    EXPECT_FALSE(a.contains(u"secreto"_s));
}

} // namespace
