/*
 * Exercises the list dialog Lib_FrmCons3 on its own, without the lookup component. Each test
 * builds the window on the demo database with a statement in SQL, sets its public options, shows
 * it through the scripted prompts and works it with simulated keys and clicks. The checks cover
 * the columns, headers, stock colours and search boxes built as it loads, and the searches that
 * rewrite its statement. They also cover sorting, check boxes and quantities, the F12 shortage
 * report, and the column widths kept in a file in the program folder. Outputs are read from the
 * window's public fields after exec returns.
 */
#include "lookup/Lib_FrmCons3.h"
#include "DemoLookup.h"
#include "lookup/AvisosDados.h"
#include "lookup/CeldaCantidad.h"
#include "lookup/ColumnWidthsFile.h"
#include "shared/TextFile.h"
#include "shared/Twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class ListaLookup : public DemoLookup {
protected:
    // SQL is set after construction, and the options set on the result before showing still take
    // effect.
    std::unique_ptr<Lib_FrmCons3> ventana(const QString& sql) {
        auto f = std::make_unique<Lib_FrmCons3>(db(), lector(), carpeta());
        f->SQL = sql;
        return f;
    }
    // Shows the window through the prompts, as the lookup does, and lets `operar` work it.
    static void mostrar(ScriptedPrompts& op, Lib_FrmCons3& f,
                        std::function<void(Lib_FrmCons3&)> operar) {
        op.dialog([&f, operar](QDialog&) { operar(f); });
        prompts().execDialog(f);
    }
    static QStringList columna(const Lib_FrmCons3& f, int c) {
        QStringList out;
        for (int i = 0; i < f.ListView1()->topLevelItemCount(); ++i)
            out.append(f.ListView1()->topLevelItem(i)->text(c));
        return out;
    }
    static QStringList encabezados(const Lib_FrmCons3& f) {
        QStringList out;
        for (int i = 0; i < f.ListView1()->columnCount(); ++i)
            out.append(f.ListView1()->headerItem()->text(i));
        return out;
    }
    // findItems looks for an exact match on column 0, and value(0) gives nullptr when no row has
    // that text.
    static QTreeWidgetItem* fila(const Lib_FrmCons3& f, const QString& texto) {
        const auto encontradas = f.ListView1()->findItems(texto, Qt::MatchExactly, 0);
        return encontradas.value(0);
    }
};

// %1 takes the view, so the same columns can be read through V_MA_ARTICULOS, where the prices are
// headed with list names.
const QString articulosPorId = QStringLiteral("SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock, "
                                              "PRECIO1, PRECIO2 FROM %1 ORDER BY IDARTICULO");

TEST_F(ListaLookup, LoadsHeadersRowsAndStockColours) {
    ScriptedPrompts op;
    auto f = ventana(articulosPorId.arg(QStringLiteral("V_MA_ARTICULOS")));
    // MuestraStock is compared without regard to case. The StkNivel values are colour numbers with
    // red in the low byte: 32768 gives (0,128,0), 16711680 gives (0,0,255), 255 gives (255,0,0)
    // and 0 gives black.
    f->MuestraStock = QStringLiteral("si");
    f->StkNivel1 = QStringLiteral("32768");
    f->StkNivel2 = QStringLiteral("16711680");
    f->StkNivel3 = QStringLiteral("255");
    f->StkNivel4 = Variant(0);
    op.dialog([&](QDialog&) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Consulta..."));
        // Through V_MA_ARTICULOS the PRECIO1 and PRECIO2 columns are headed Lista and Mayorista.
        EXPECT_EQ(encabezados(*f),
                  (QStringList{QStringLiteral("IDARTICULO"), QStringLiteral("DESCRIPCION"),
                               QStringLiteral("PUNTOPEDIDO"), QStringLiteral("Stock"),
                               QStringLiteral("Lista"), QStringLiteral("Mayorista")}));
        EXPECT_EQ(f->ListView1()->topLevelItemCount(), 10);
        EXPECT_TRUE(f->ModoArticulos());
        EXPECT_EQ(f->TablaConsulta(), QStringLiteral("V_MA_ARTICULOS"));
        // The statement as given is kept with one leading blank.
        EXPECT_EQ(f->SentenciaOriginal(),
                  u' ' + articulosPorId.arg(QStringLiteral("V_MA_ARTICULOS")));
        EXPECT_EQ(f->CmbSearchCount(), 6);
        EXPECT_EQ(f->campoDeCaja(3), QStringLiteral("Stock"));
        EXPECT_EQ(f->CmbSearch(2)->toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
        // One search box per column, over its column.
        const QHeaderView* h = f->ListView1()->header();
        for (int i = 0; i < 6; ++i) {
            // Each box is its column's section width less 50 twips.
            EXPECT_NEAR(f->CmbSearch(i)->width(), h->sectionSize(i) - Twips::toPixels(50), 1) << i;
        }
        EXPECT_LT(f->CmbSearch(0)->x(), f->CmbSearch(1)->x());

        const auto colorDe = [&](const QString& id) { return fila(*f, id)->foreground(1).color(); };
        // Stock below the reorder point gives level 3, as A003 and A006 show. Stock equal to it
        // gives level 4, including 0 against 0.
        EXPECT_EQ(colorDe(QStringLiteral("A001")), QColor(0, 128, 0)); // P 0, S 150: level 1
        EXPECT_EQ(colorDe(QStringLiteral("A002")), QColor(0, 0, 255)); // P 10, S 25: level 2
        EXPECT_EQ(colorDe(QStringLiteral("A003")), QColor(255, 0, 0)); // P 10, S 3: level 3
        EXPECT_EQ(colorDe(QStringLiteral("A004")), QColor(0, 0, 0));   // P 0, S 0: level 4
        EXPECT_EQ(colorDe(QStringLiteral("A005")), QColor(0, 0, 0));   // P 10, S 10: level 4
        EXPECT_TRUE(fila(*f, QStringLiteral("A004"))->font(0).bold());
        EXPECT_TRUE(fila(*f, QStringLiteral("A003"))->font(5).bold());
        // A Null stock (no stock row) is 0: P 5, S 0 is level 3, and the list goes on.
        EXPECT_EQ(colorDe(QStringLiteral("A006")), QColor(255, 0, 0));
        EXPECT_EQ(fila(*f, QStringLiteral("A006"))->text(3), QString());
        EXPECT_NE(fila(*f, QStringLiteral("A010")), nullptr);
    });
    prompts().execDialog(*f);
    EXPECT_TRUE(op.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
    // Cerrar empties the list.
    f->Cerrar();
    EXPECT_EQ(f->ListView1()->topLevelItemCount(), 0);
}

TEST_F(ListaLookup, FieldNamesAsHeadersWithoutStockColumns) {
    ScriptedPrompts op;
    // The mask statement's view keeps the field names; without stock columns nothing is coloured.
    auto f = ventana(
        QStringLiteral("SELECT IDARTICULO, DESCRIPCION, PRECIO1, PRECIO8 FROM VT_MA_ARTICULOS"));
    f->MuestraStock = QStringLiteral("SI");
    // Rows come in the statement's order here, with A001 first and A010 last.
    f->OrdenarPorLwv = true;
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        EXPECT_EQ(encabezados(v),
                  (QStringList{QStringLiteral("IDARTICULO"), QStringLiteral("DESCRIPCION"),
                               QStringLiteral("PRECIO1"), QStringLiteral("PRECIO8")}));
        EXPECT_FALSE(v.ListView1()->topLevelItem(0)->font(0).bold());
        const QFontMetrics m(v.font());
        // Without stored widths, DESCRIPCION is as wide as 60 X and IDARTICULO as 25 X in the
        // window's font.
        EXPECT_EQ(v.ListView1()->columnWidth(1), m.horizontalAdvance(QString(60, u'X')));
        EXPECT_EQ(v.ListView1()->columnWidth(0), m.horizontalAdvance(QString(25, u'X')));
        EXPECT_EQ(v.ListView1()->topLevelItem(0)->text(0), QStringLiteral("A001"));
        EXPECT_EQ(v.ListView1()->topLevelItem(9)->text(0), QStringLiteral("A010"));
        // The first row starts selected.
        EXPECT_EQ(v.ListView1()->currentItem(), v.ListView1()->topLevelItem(0));
        // The window is as wide as the list and its margin; the scroll bar moves the strip.
        EXPECT_NEAR(v.width(), v.ListView1()->width() + Twips::toPixels(140), 2);
        EXPECT_GT(v.HScroll1()->maximum(), 0);
        // The scroll bar counts in twips, so a value of 300 moves the strip of search boxes 300
        // twips to the left.
        v.HScroll1()->setValue(300);
        EXPECT_EQ(v.picFields()->x(), -Twips::toPixels(300));
    });
    // Only the dialog itself was prompted.
    EXPECT_TRUE(op.records().size() == 1);
}

TEST_F(ListaLookup, CheckBoxesDefaultChecksAndAcceptCheckedRows) {
    ScriptedPrompts op;
    auto f = ventana(
        QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS ORDER BY IDARTICULO"));
    f->CheckBoxes = true;
    // CampoDevuelto and the ;-separated ValoresDefault are matched without regard to case, so a002
    // checks A002.
    f->CampoDevuelto = QStringLiteral("idarticulo");
    f->ValoresDefault = QStringLiteral("a002;A005");
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        QStringList marcadas;
        for (int i = 0; i < v.ListView1()->topLevelItemCount(); ++i) {
            if (v.ListView1()->topLevelItem(i)->checkState(0) == Qt::Checked)
                marcadas.append(v.ListView1()->topLevelItem(i)->text(0));
        }
        EXPECT_EQ(marcadas, (QStringList{QStringLiteral("A002"), QStringLiteral("A005")}));
        // Space toggles the current row's check box.
        v.ListView1()->setCurrentItem(fila(v, QStringLiteral("A009")));
        QTest::keyClick(v.ListView1(), Qt::Key_Space);
        EXPECT_EQ(fila(v, QStringLiteral("A009"))->checkState(0), Qt::Checked);
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    // Accepting with check boxes returns the checked rows' returned column in list order and
    // leaves ValorDevuelto empty.
    EXPECT_EQ(f->result(), QDialog::Accepted);
    ASSERT_TRUE(f->Valores);
    ASSERT_EQ(f->Valores->Count(), 3);
    EXPECT_EQ(f->Valores->Item(1).toString(), QStringLiteral("A002"));
    EXPECT_EQ(f->Valores->Item(3).toString(), QStringLiteral("A009"));
    EXPECT_TRUE(f->ValorDevuelto.isEmpty());
    EXPECT_EQ(f->Cantidades->Count(), 0);

    // An empty returned value occurs in any default text; with no defaults nothing is checked.
    auto g = ventana(QStringLiteral("SELECT DESCRIPCION, '' AS VACIO FROM VT_MA_ARTICULOS"));
    g->CheckBoxes = true;
    g->CampoDevuelto = QStringLiteral("VACIO");
    g->ValoresDefault = QStringLiteral("x");
    mostrar(op, *g, [&](Lib_FrmCons3& v) {
        EXPECT_EQ(v.ListView1()->topLevelItem(3)->checkState(0), Qt::Checked);
        v.ValoresDefault.clear();
        QTest::mouseClick(v.CmdNueva(), Qt::LeftButton);
        EXPECT_EQ(v.ListView1()->topLevelItem(3)->checkState(0), Qt::Unchecked);
        // With CampoDevuelto empty the first column is returned, and CampoDevuelto says which.
        v.CampoDevuelto.clear();
        v.ListView1()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QTest::keyClick(v.ListView1(), Qt::Key_Return);
    });
    EXPECT_EQ(g->CampoDevuelto, QStringLiteral("DESCRIPCION"));
    ASSERT_EQ(g->Valores->Count(), 1);
    EXPECT_EQ(g->Valores->Item(1).toString(), QStringLiteral("Tuerca mariposa"));
}

TEST_F(ListaLookup, SingleSelectionAcceptAndCancel) {
    ScriptedPrompts op;
    const QString sql =
        QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS ORDER BY IDARTICULO");
    auto f = ventana(sql);
    // Returned fields are matched without regard to case or surrounding blanks. Valores follows
    // the collection's order, so the description comes first.
    f->CmpsDevueltos = newCollection();
    f->CmpsDevueltos->Add(QStringLiteral("Descripcion"));
    f->CmpsDevueltos->Add(QStringLiteral(" IDARTICULO "));
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        QTreeWidgetItem* a003 = fila(v, QStringLiteral("A003"));
        // The view takes a double click for a click unless the row was pressed first.
        QTest::mouseClick(v.ListView1()->viewport(), Qt::LeftButton, {},
                          v.ListView1()->visualItemRect(a003).center());
        QTest::mouseDClick(v.ListView1()->viewport(), Qt::LeftButton, {},
                           v.ListView1()->visualItemRect(a003).center());
    });
    ASSERT_EQ(f->Valores->Count(), 2);
    EXPECT_EQ(f->Valores->Item(1).toString(), QStringLiteral("Arandela plana"));
    // With no CampoDevuelto, the first column, IDARTICULO, is returned.
    EXPECT_EQ(f->ValorDevuelto.toString(), QStringLiteral("A003"));

    auto g = ventana(sql);
    g->CampoDevuelto = QStringLiteral("DESCRIPCION");
    // FiltroInicial goes into the first search box. With End then 8 it reads a008, which finds
    // A008, and accepting returns its DESCRIPCION. Without CmpsDevueltos, Valores is empty.
    g->FiltroInicial = QStringLiteral("a00");
    mostrar(op, *g, [&](Lib_FrmCons3& v) {
        EXPECT_EQ(v.CmbSearch(0)->currentText(), QStringLiteral("a00"));
        QTest::keyClick(v.CmbSearch(0), Qt::Key_End);
        QTest::keyClick(v.CmbSearch(0), Qt::Key_8);
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    EXPECT_EQ(g->ValorDevuelto.toString(), QStringLiteral("Nivel de burbuja"));
    EXPECT_EQ(g->Valores->Count(), 0);

    auto c = ventana(sql);
    c->CmpsDevueltos = newCollection();
    mostrar(op, *c, [&](Lib_FrmCons3& v) { QTest::mouseClick(v.CmdCancelar(), Qt::LeftButton); });
    // Cancelling sets Valores and CmpsDevueltos to null and ValorDevuelto to an empty string.
    EXPECT_EQ(c->result(), QDialog::Rejected);
    EXPECT_FALSE(c->Valores);
    EXPECT_FALSE(c->CmpsDevueltos);
    EXPECT_EQ(c->ValorDevuelto, Variant(QString()));
    EXPECT_EQ(c->Cantidades->Count(), 0);

    // An empty result: accepting returns nothing.
    auto e = ventana(QStringLiteral("SELECT IDARTICULO FROM VT_MA_ARTICULOS WHERE 1 = 0"));
    e->CampoDevuelto = QStringLiteral("IDARTICULO");
    mostrar(op, *e, [&](Lib_FrmCons3& v) { QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton); });
    EXPECT_EQ(e->Valores->Count(), 0);
    EXPECT_TRUE(e->ValorDevuelto.isEmpty());
}

TEST_F(ListaLookup, SearchBoxesFocusTypingAndKeys) {
    ScriptedPrompts op;
    auto f = ventana(
        QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS ORDER BY IDARTICULO"));
    f->CampoDevuelto = QStringLiteral("IDARTICULO");
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        // The focused search box becomes the current one and is painted cyan.
        enfocar(v.CmbSearch(1));
        EXPECT_EQ(v.BusquedaActual(), 1);
        EXPECT_EQ(v.CmbSearch(1)->lineEdit()->palette().color(QPalette::Base), QColor(0, 255, 255));
        // Down goes to the list and leaves the selection where it was.
        QTreeWidgetItem* antes = v.ListView1()->currentItem();
        QTest::keyClick(v.CmbSearch(1), Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), v.ListView1());
        EXPECT_EQ(v.ListView1()->currentItem(), antes);
        EXPECT_EQ(v.CmbSearch(1)->lineEdit()->palette().color(QPalette::Base),
                  QColor(255, 255, 255));
        // Letters typed in the list go to the last search box, which searches.
        QTest::keyClick(v.ListView1(), Qt::Key_A);
        EXPECT_EQ(v.CmbSearch(1)->currentText(), QStringLiteral("A"));
        // Search box 1 is over DESCRIPCION, so A finds the first description beginning with A,
        // which is row A003.
        EXPECT_EQ(v.ListView1()->currentItem()->text(0), QStringLiteral("A003"));
        QTest::keyClick(v.ListView1(), Qt::Key_Space);
        QTest::keyClick(v.ListView1(), Qt::Key_P);
        EXPECT_EQ(v.CmbSearch(1)->currentText(), QStringLiteral("A P"));
        QTest::keyClick(v.ListView1(), Qt::Key_Backspace);
        EXPECT_EQ(v.CmbSearch(1)->currentText(), QStringLiteral("A "));
        // A text no row begins with leaves no row chosen and tints its box; Enter then picks
        // nothing.
        const QColor base = v.CmbSearch(1)->lineEdit()->palette().color(QPalette::Base);
        v.CmbSearch(1)->setEditText(QStringLiteral("zzz"));
        EXPECT_EQ(v.ListView1()->currentItem(), nullptr);
        EXPECT_TRUE(v.ListView1()->selectedItems().isEmpty());
        EXPECT_TRUE(v.sinCoincidencia(1));
        const QColor tinte = v.CmbSearch(1)->lineEdit()->palette().color(QPalette::Base);
        EXPECT_NE(tinte, base);
        EXPECT_NE(tinte, QColor(255, 255, 255));
        QTest::keyClick(v.CmbSearch(1), Qt::Key_Return);
        EXPECT_TRUE(v.isVisible());
        // Accents and case are folded as the Spanish order folds them.
        v.CmbSearch(1)->setEditText(QStringLiteral("  MÁRTILLO "));
        // The typed text is trimmed and folded before matching, which finds A006.
        EXPECT_EQ(v.ListView1()->currentItem()->text(0), QStringLiteral("A006"));
        EXPECT_FALSE(v.sinCoincidencia(1));
        EXPECT_EQ(v.CmbSearch(1)->lineEdit()->palette().color(QPalette::Base), base);
        // Enter in a search box picks the row it found.
        QTest::keyClick(v.CmbSearch(1), Qt::Key_Return);
        EXPECT_FALSE(v.isVisible());
    });
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->ValorDevuelto.toString(), QStringLiteral("A006"));
}

TEST_F(ListaLookup, NewSearchNarrowsAndNuevaBusquedaReturns) {
    ScriptedPrompts op;
    const QString sql = QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM "
                                       "VT_MA_ARTICULOS WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION");
    auto f = ventana(sql);
    // The statement leaves out suspended articles, so nine rows load, and FiltroInicial only fills
    // the box.
    f->FiltroInicial = QStringLiteral("Tuer");
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        EXPECT_EQ(v.ListView1()->topLevelItemCount(), 9);
        EXPECT_EQ(v.CmbSearch(0)->currentText(), QStringLiteral("Tuer"));
        // In a search box * stands for %, so ab*c searches for ab%c, which no description matches.
        v.CmbSearch(0)->setEditText(QStringLiteral("ab*c"));
        op.message(Prompt::Ok); // nothing found
        QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
        // Nothing found: the rows from before come back and the failed condition is not kept.
        EXPECT_EQ(v.ListView1()->topLevelItemCount(), 9);
        // After the failed search the statement carries two leading blanks but no new condition.
        EXPECT_EQ(v.SentenciaActual(), QStringLiteral("  ") + sql);
        EXPECT_EQ(v.SQL, QStringLiteral("  ") + sql);
        // The box keeps what was searched, its wildcard as the statement took it, chosen whole.
        EXPECT_EQ(v.CmbSearch(0)->currentText(), QStringLiteral("ab%c"));
        EXPECT_EQ(v.CmbSearch(0)->lineEdit()->selectedText(), QStringLiteral("ab%c"));
        const auto told = op.recordsOf(ScriptedPrompts::Kind::Message);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text,
                  QStringLiteral("La búsqueda de \"ab%c\" en DESCRIPCION no encontró ninguna fila; "
                                 "se muestran otra vez las filas anteriores.\nLa base de datos "
                                 "puede distinguir acentos y mayúsculas: escriba * en lugar de una "
                                 "letra dudosa (por ejemplo P*rez)."));

        // The next search narrows the rows shown, and its box is emptied.
        v.CmbSearch(0)->setEditText(QStringLiteral("t*o"));
        QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
        EXPECT_EQ(columna(v, 0), (QStringList{QStringLiteral("Tornillo hexagonal 1/4\""),
                                              QStringLiteral("Tuerca mariposa")}));
        EXPECT_TRUE(v.SentenciaActual().endsWith(QStringLiteral(
            " WHERE SUSPENDIDO = 0  and DESCRIPCION like 't%o%' ORDER BY DESCRIPCION")))
            << v.SentenciaActual().toStdString();
        EXPECT_EQ(v.SentenciaActual().count(QStringLiteral("like")), 1);
        EXPECT_EQ(v.ClausulaOrden(), QStringLiteral("ORDER BY DESCRIPCION"));
        EXPECT_EQ(v.CmbSearch(0)->currentText(), QString());
        EXPECT_EQ(op.recordsOf(ScriptedPrompts::Kind::Message).size(), 1u) << "rows were found";

        // A narrowed list that a search empties comes back, and the message says how to see
        // every row again.
        v.CfgUsaConsultaLIKE = true;
        v.CmbSearch(1)->setEditText(QStringLiteral("zz"));
        op.message(Prompt::Ok);
        QTest::keyClick(v.CmbSearch(1), Qt::Key_F5);
        EXPECT_EQ(v.ListView1()->topLevelItemCount(), 2);
        EXPECT_FALSE(v.SQL.contains(QStringLiteral("zz")));
        const auto otra = op.recordsOf(ScriptedPrompts::Kind::Message);
        ASSERT_EQ(otra.size(), 2u);
        EXPECT_TRUE(otra[1].text.contains(QStringLiteral("escriba % en lugar")));
        EXPECT_TRUE(otra[1].text.endsWith(
            QStringLiteral("Para volver a ver todas las filas, use \"Nueva Busqueda\".")));

        // Nueva Busqueda drops the added conditions and reloads the nine rows.
        QTest::mouseClick(v.CmdNueva(), Qt::LeftButton);
        EXPECT_EQ(v.ListView1()->topLevelItemCount(), 9);
    });
}

TEST_F(ListaLookup, SearchTextsStayInsideTheirQuotesSearchAfterSearch) {
    ScriptedPrompts op;
    // These descriptions hold order by, where and a quote, to test how the statement is split and
    // joined when a search text contains them.
    base().exec(
        QStringLiteral("INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, SUSPENDIDO) VALUES "
                       "('B001', 'Tuerca order by 5', 0), ('B002', 'Tuerca d''acero where', 0)"));
    auto f = ventana(
        QStringLiteral("SELECT DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS ORDER BY DESCRIPCION"));
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        const auto buscar = [&](int caja, const QString& texto) {
            v.CmbSearch(caja)->setEditText(texto);
            QTest::keyClick(v.CmbSearch(caja), Qt::Key_F5);
            return columna(v, 1);
        };
        // A text holding "order by" must not become the place where the next search splits,
        // nor one holding "where" decide how the next condition is joined.
        EXPECT_EQ(buscar(0, QStringLiteral("Tuerca order by")), QStringList{u"B001"_s});
        // The second search must join the first one's condition and keep ORDER BY DESCRIPCION at
        // the end, and finding B001 alone shows both held.
        EXPECT_EQ(buscar(1, QStringLiteral("B00")), QStringList{u"B001"_s});
        QTest::mouseClick(v.CmdNueva(), Qt::LeftButton);
        EXPECT_EQ(buscar(0, QStringLiteral("Tuerca d'acero")), QStringList{u"B002"_s});
        EXPECT_EQ(buscar(1, QStringLiteral("b002")), QStringList{u"B002"_s});
        // An attempt to end the quoted text finds nothing, and the rows before it come back.
        op.message(Prompt::Ok);
        // The text, quote included, is searched as written. Nothing matches, so the list keeps
        // B002 and SQL does not take the condition.
        EXPECT_EQ(buscar(0, QStringLiteral("x' UNION SELECT nombre, nombre FROM ta_usuarios --")),
                  QStringList{u"B002"_s});
        EXPECT_FALSE(v.SQL.contains(QStringLiteral("UNION")));
        EXPECT_EQ(v.ClausulaOrden(), QStringLiteral("ORDER BY DESCRIPCION"));
    });
    // Every statement was one the database accepted: no error was reported.
    EXPECT_TRUE(op.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
    EXPECT_EQ(op.recordsOf(ScriptedPrompts::Kind::Message).size(), 1u);
}

TEST_F(ListaLookup, HeaderClicksSortFlippingTheOrder) {
    ScriptedPrompts op;
    auto f = ventana(QStringLiteral(
        "SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS WHERE IDARTICULO < 'A004'"));
    f->OrdenarPorLwv = true;
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        const QHeaderView* h = v.ListView1()->header();
        // Clicks 5 pixels into the header section of column c.
        const auto clic = [&](int c) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
        };
        EXPECT_EQ(columna(v, 0), (QStringList{QStringLiteral("A001"), QStringLiteral("A002"),
                                              QStringLiteral("A003")}));
        // Column 0 counts as sorted ascending on load, so its first click reverses it. A new
        // column starts ascending, and a second click on it reverses.
        clic(0);
        EXPECT_EQ(columna(v, 0), (QStringList{QStringLiteral("A003"), QStringLiteral("A002"),
                                              QStringLiteral("A001")}));
        clic(1);
        EXPECT_EQ(columna(v, 1), (QStringList{QStringLiteral("Arandela plana"),
                                              QStringLiteral("Tornillo hexagonal 1/4\""),
                                              QStringLiteral("Tuerca mariposa")}));
        clic(1);
        EXPECT_EQ(columna(v, 1).first(), QStringLiteral("Tuerca mariposa"));
    });
}

TEST_F(ListaLookup, HeaderSortsFollowTheOperatorsLanguage) {
    // The default locale sets the collation used when sorting by header.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    base().exec(QStringLiteral(
        "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, SUSPENDIDO) VALUES "
        "('S1', 'Zeta', 0), ('S2', 'Ñandú', 0), ('S3', 'azada', 0), ('S4', 'Nudo', 0), "
        "('S5', 'Álamo', 0), ('S6', 'Nudo', 0)"));
    ScriptedPrompts op;
    auto f = ventana(QStringLiteral(
        "SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS WHERE IDARTICULO LIKE 'S%'"));
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        v.ListView1()->setCurrentItem(fila(v, QStringLiteral("S3")));
        const QHeaderView* h = v.ListView1()->header();
        const auto clic = [&](int c) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
        };
        // Accents and case do not split letters apart, Ñ follows N, and equal texts keep their
        // order both ways.
        clic(1);
        // Here the first click on column 1 gives descending order, with the two Nudo rows kept as
        // S4 then S6.
        EXPECT_EQ(columna(v, 0),
                  (QStringList{u"S1"_s, u"S2"_s, u"S4"_s, u"S6"_s, u"S3"_s, u"S5"_s}));
        // The second click gives ascending order, and S4 still comes before S6.
        clic(1);
        EXPECT_EQ(columna(v, 1), (QStringList{u"Álamo"_s, u"azada"_s, u"Nudo"_s, u"Nudo"_s,
                                              u"Ñandú"_s, u"Zeta"_s}));
        EXPECT_EQ(columna(v, 0)[2], u"S4"_s);
        EXPECT_EQ(v.ListView1()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // The chosen row stays chosen.
        EXPECT_EQ(v.ListView1()->currentItem(), fila(v, QStringLiteral("S3")));
        EXPECT_TRUE(v.ListView1()->currentItem()->isSelected());
    });
}

TEST_F(ListaLookup, QuantityKeys) {
    ScriptedPrompts op;
    auto f = ventana(QStringLiteral("SELECT IDARTICULO, DESCRIPCION, '2.0' AS [**Cantidad**] FROM "
                                    "VT_MA_ARTICULOS ORDER BY IDARTICULO"));
    f->CheckBoxes = true;
    // The quantity column is the one named **Cantidad**, and every row starts at 2.0.
    f->UsaCantidades = true;
    op.dialog([&](QDialog&) {
        Lib_FrmCons3& v = *f;
        QTreeWidgetItem* r = v.ListView1()->topLevelItem(0);
        v.ListView1()->setCurrentItem(r);
        // Insert adds one and checks the row. Delete takes one off per press, and at zero the cell
        // reads 0.00 and the row is unchecked. Shift+Insert asks for a quantity: 7.5 shows as
        // 7.50, and an empty answer gives 0.
        QTest::keyClick(v.ListView1(), Qt::Key_Insert);
        EXPECT_EQ(r->text(2), QStringLiteral("3.0"));
        EXPECT_EQ(r->checkState(0), Qt::Checked);
        QTest::keyClick(v.ListView1(), Qt::Key_Delete);
        QTest::keyClick(v.ListView1(), Qt::Key_Delete);
        EXPECT_EQ(r->text(2), QStringLiteral("1.0"));
        EXPECT_EQ(r->checkState(0), Qt::Checked);
        QTest::keyClick(v.ListView1(), Qt::Key_Delete);
        EXPECT_EQ(r->text(2), QStringLiteral("0.00"));
        EXPECT_EQ(r->checkState(0), Qt::Unchecked);
        QTest::keyClick(v.ListView1(), Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(r->text(2), QStringLiteral("7.50"));
        EXPECT_EQ(r->checkState(0), Qt::Checked);
        QTest::keyClick(v.ListView1(), Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(CeldaCantidad::valor(r->text(2)), 0.0);
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    // The two answers are queued before exec and used up by the two Shift+Insert presses in the
    // script.
    op.input(QStringLiteral("7.5")).input(QString());
    prompts().execDialog(*f);
    const auto preguntas = op.recordsOf(ScriptedPrompts::Kind::Input);
    ASSERT_EQ(preguntas.size(), 2u);
    EXPECT_EQ(preguntas[0].text, QStringLiteral("Ingrese la Cantidad del Articulo..."));
    EXPECT_EQ(preguntas[0].title, QStringLiteral("Carga de Datos"));
    // After accepting, Cantidades is empty.
    EXPECT_EQ(f->Cantidades->Count(), 0);

    // Without a quantity column the keys fail, and say so.
    auto g = ventana(QStringLiteral("SELECT IDARTICULO FROM VT_MA_ARTICULOS"));
    g->UsaCantidades = true;
    // The Insert key raises an error, reported under the key handler's title and answered with
    // Abort.
    op.dialog([&](QDialog&) {
          QTest::keyClick(g->ListView1(), Qt::Key_Insert);
      }).reportError(Prompt::Abort);
    prompts().execDialog(*g);
    const auto reportes = op.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_EQ(reportes[0].title, QStringLiteral("ListView1_KeyDown"));
}

TEST_F(ListaLookup, F12ReportsAMissingArticle) {
    ScriptedPrompts op;
    const auto faltantes = [&] {
        return base().scalar(QStringLiteral("SELECT COUNT(*) FROM V_MV_FALTANTES"));
    };
    auto f = ventana(QStringLiteral(
        "SELECT IDARTICULO, DESCRIPCION || ' d''acero' AS Descripcion FROM VT_MA_ARTICULOS "
        "ORDER BY IDARTICULO"));
    // The quotes in the user name and in the description check that both are stored as written.
    db().gUsuario = QStringLiteral("o'neil");
    op.dialog([&](QDialog&) {
        Lib_FrmCons3& v = *f;
        v.ListView1()->setCurrentItem(fila(v, QStringLiteral("A002")));
        // F12 on the current row asks Yes/No, then records the article, its description, the user
        // and a time in V_MV_FALTANTES. The second F12, from a search box, is answered No, so the
        // count stays at 1.
        QTest::keyClick(v.ListView1(), Qt::Key_F12);
        EXPECT_EQ(faltantes(), QStringLiteral("1"));
        // Any control: the window sees the key first.
        QTest::keyClick(v.CmbSearch(0), Qt::Key_F12);
        EXPECT_EQ(faltantes(), QStringLiteral("1"));
    });
    op.message(Prompt::Yes).message(Prompt::No);
    prompts().execDialog(*f);
    const auto mensajes = op.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text,
              QStringLiteral("Desea informar el articulo A002 Tuerca mariposa d'acero\n"
                             "como un faltante de stock?"));
    EXPECT_EQ(mensajes[0].title, QStringLiteral("Atención!"));
    EXPECT_EQ(mensajes[0].buttons, Prompt::Buttons::YesNo);
    EXPECT_EQ(mensajes[0].icon, Prompt::Icon::Question);
    EXPECT_EQ(base().scalar(QStringLiteral(
                  "SELECT IdArticulo || '|' || Descripcion || '|' || Usuario FROM V_MV_FALTANTES")),
              QStringLiteral("A002|Tuerca mariposa d'acero|o'neil"));
    EXPECT_FALSE(base().scalar(QStringLiteral("SELECT FechaHora FROM V_MV_FALTANTES")).isEmpty());

    // Outside the articles F12 does nothing.
    auto g = ventana(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES"));
    // Outside the articles F12 asks nothing, so the message count stays at 2.
    mostrar(op, *g, [&](Lib_FrmCons3& v) { QTest::keyClick(v.ListView1(), Qt::Key_F12); });
    EXPECT_EQ(op.recordsOf(ScriptedPrompts::Kind::Message).size(), 2u);
}

TEST_F(ListaLookup, StoredColumnWidths) {
    ScriptedPrompts op;
    const ColumnWidthsFile archivo(carpeta());
    // Each line is "TABLE","w1|w2|..." with widths in twips, one per column in order, and table
    // names match without regard to case.
    TextFile::writeLines1252(archivo.rutaArchivo(),
                             {QStringLiteral("\"VT_CLIENTES\",\"100|\""),
                              QStringLiteral("\"v_ma_articulos\",\"2880|1440|\"")});
    const QString sql =
        QStringLiteral("SELECT IDARTICULO, DESCRIPCION, IDRUBRO FROM V_MA_ARTICULOS");
    auto f = ventana(sql);
    // With GrabarCfg set, the widths are written back on Cerrar. The table is stored in upper
    // case, and other tables' lines are kept.
    f->GrabarCfg = true;
    double tercera = 0;
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        EXPECT_NEAR(v.anchoColumna(1), 2880, 15);
        EXPECT_NEAR(v.anchoColumna(2), 1440, 15);
        tercera = v.anchoColumna(3);
        // Column 3, set to 960 twips, is read back by the next window.
        v.ListView1()->setColumnWidth(2, Twips::toPixels(960));
    });
    f->Cerrar();
    auto g = ventana(sql);
    g->GrabarCfg = true;
    mostrar(op, *g, [&](Lib_FrmCons3& v) { EXPECT_NEAR(v.anchoColumna(3), 960, 15); });
    g->Cerrar();
    const QStringList lineas = TextFile::read1252(archivo.rutaArchivo())
                                   .value_or(QString())
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0], QStringLiteral("\"VT_CLIENTES\",\"100|\""));
    EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("\"V_MA_ARTICULOS\",\"2880|1440|960|")));

    // The stock view shares the articles' entry.
    TextFile::writeLines1252(archivo.rutaArchivo(),
                             {QStringLiteral("\"VT_MA_ARTICULOS\",\"2000|\"")});
    // Stk_ma_articulos is looked up as VT_MA_ARTICULOS, so it takes that table's widths.
    auto s = ventana(QStringLiteral("SELECT IDARTICULO FROM Stk_ma_articulos"));
    mostrar(op, *s, [&](Lib_FrmCons3& v) {
        EXPECT_EQ(v.TablaConsulta(), QStringLiteral("VT_MA_ARTICULOS"));
        EXPECT_NEAR(v.anchoColumna(1), 2000, 15);
    });

    // A damaged line stops the reading where it is and is told once, naming the file; the
    // windows of one lookup component share what was told.
    TextFile::writeLines1252(archivo.rutaArchivo(),
                             {QStringLiteral("\"V_MA_ARTICULOS\",\"2880|basura|\""),
                              QStringLiteral("\"V_MA_ARTICULOS\",\"3000|3000|3000|\"")});
    // Reading stops at basura: column 1 keeps 2880, the other columns keep their defaults, and the
    // later line for the same table is not used. The shared AvisosDados lets only the first window
    // tell.
    AvisosDados avisos;
    for (int vez = 0; vez < 2; ++vez) {
        auto d = ventana(sql);
        d->setAvisos(&avisos);
        op.dialog([&](QDialog&) {
            EXPECT_NEAR(d->anchoColumna(1), 2880, 15);
            EXPECT_NEAR(d->anchoColumna(3), tercera, 15);
        });
        if (vez == 0) op.message(Prompt::Ok); // told while the window loads
        prompts().execDialog(*d);
    }
    const auto avisados = op.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(avisados.size(), 1u);
    EXPECT_TRUE(avisados[0].text.contains(archivo.rutaArchivo()));
    EXPECT_TRUE(avisados[0].text.contains(QStringLiteral("no es un número")));
    // A line with fewer widths than columns is not damaged: the others keep their width.
    TextFile::writeLines1252(archivo.rutaArchivo(),
                             {QStringLiteral("\"V_MA_ARTICULOS\",\"2880\"")});
    // A single width sets column 1 only, and no message follows.
    auto m = ventana(sql);
    mostrar(op, *m, [&](Lib_FrmCons3& v) { EXPECT_NEAR(v.anchoColumna(3), tercera, 15); });
    EXPECT_EQ(op.recordsOf(ScriptedPrompts::Kind::Message).size(), 1u);
}

TEST_F(ListaLookup, WidthsTooNarrowToReadAreRaisedAndTheWindowKeepsItsParts) {
    ScriptedPrompts op;
    const ColumnWidthsFile archivo(carpeta());
    // Widths of 0 and 15 twips are raised to at least four X wide, and this is told once, naming
    // the file and the table.
    TextFile::writeLines1252(archivo.rutaArchivo(),
                             {QStringLiteral("\"VT_CLIENTES\",\"0|15|0|\"")});
    const QString sql =
        QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, CONTACTO FROM VT_CLIENTES ORDER BY CODIGO");
    AvisosDados avisos;
    for (int vez = 0; vez < 2; ++vez) {
        auto f = ventana(sql);
        f->setAvisos(&avisos);
        op.dialog([&](QDialog&) {
            Lib_FrmCons3& v = *f;
            const QFontMetrics m(v.font());
            const int letras = m.horizontalAdvance(QStringLiteral("XXXX"));
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(v.ListView1()->columnWidth(c), letras) << c;
                // Each box stands over its column, wide enough to type in.
                QComboBox* caja = v.CmbSearch(c);
                EXPECT_TRUE(caja->isVisible());
                // Each box is at least its own height plus four X wide.
                EXPECT_GE(caja->width(), caja->height() + 4 * m.horizontalAdvance(u'X')) << c;
            }
            EXPECT_EQ(v.ListView1()->topLevelItemCount(), 4);
            // Never narrower than its buttons.
            EXPECT_GE(v.width(), v.Frame1()->width());
            EXPECT_GE(v.Frame1()->x(), 0);
            EXPECT_LE(v.Frame1()->geometry().right(), v.width());
            EXPECT_TRUE(v.CmdNueva()->isVisible());
        });
        if (vez == 0) op.message(Prompt::Ok); // told while the window loads
        prompts().execDialog(*f);
    }
    const auto mensajes = op.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.contains(archivo.rutaArchivo()));
    EXPECT_TRUE(mensajes[0].text.contains(QStringLiteral("VT_CLIENTES")));
}

TEST_F(ListaLookup, SearchBoxesFollowTheirColumnsAndHeadersShowWhole) {
    ScriptedPrompts op;
    auto f = ventana(articulosPorId.arg(QStringLiteral("V_MA_ARTICULOS")));
    mostrar(op, *f, [&](Lib_FrmCons3& v) {
        QHeaderView* h = v.ListView1()->header();
        // Gives the left edge of column c in the coordinates of picFields, the strip that holds
        // the search boxes.
        const auto izquierda = [&](int c) {
            return h->viewport()
                ->mapTo(v.picFields(), QPoint(h->sectionViewportPosition(c), 0))
                .x();
        };
        const auto sobreSuColumna = [&] {
            for (int c = 0; c < 6; ++c) {
                EXPECT_NEAR(v.CmbSearch(c)->x(), izquierda(c), 1) << c;
                EXPECT_NEAR(v.CmbSearch(c)->width(), h->sectionSize(c) - Twips::toPixels(50), 1)
                    << c;
            }
        };
        sobreSuColumna();
        // Widening a column and scrolling the list to its end must both move the boxes along with
        // their columns.
        h->resizeSection(1, h->sectionSize(1) + 120);
        sobreSuColumna();
        v.ListView1()->horizontalScrollBar()->setValue(
            v.ListView1()->horizontalScrollBar()->maximum());
        sobreSuColumna();
        // A header cut by its column shows its whole text on the pointer.
        EXPECT_EQ(v.ListView1()->headerItem()->toolTip(4), QStringLiteral("Lista"));
        EXPECT_EQ(v.ListView1()->headerItem()->toolTip(2), QStringLiteral("PUNTOPEDIDO"));
    });
}

} // namespace
