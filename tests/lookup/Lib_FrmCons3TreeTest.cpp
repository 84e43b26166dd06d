/*
 * Tests a dialog that turns the rows of an SQL query into a tree of codes. It covers searching in
 * place and re-querying, checking and accepting nodes, and the errors it reports. The fixture
 * creates a window, sets its query, returned field and checkbox mode, and runs it modally. The
 * body given to `op.dialog` runs while the window is shown. Answers queued with `reportError` or
 * `message` reply to the window's prompts in order. Afterwards each test reads the recorded
 * prompts and the window's returned values.
 */
#include "lookup/Lib_FrmCons3Tree.h"
#include "DemoLookup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Fixture over the demo database that adds window construction, a text rendering of the tree, node
// lookup by code, and a scratch table of codes.
class ArbolLookup : public DemoLookup {
protected:
    // Only the three public fields are set here. The tree is read by the tests only inside a
    // scripted dialog body, after the window has been executed.
    std::unique_ptr<Lib_FrmCons3Tree> ventana(const QString& sql, const QString& campo = {},
                                              bool checks = false) {
        auto f = std::make_unique<Lib_FrmCons3Tree>(db());
        f->SQL = sql;
        f->CampoDevuelto = campo;
        f->CheckBoxes = checks;
        return f;
    }
    // The body works on `f` rather than on the QDialog it is handed, so `f` must outlive the modal
    // run. `operar` is captured by value, so the caller's lambda may be a temporary.
    static void mostrar(ScriptedPrompts& op, Lib_FrmCons3Tree& f,
                        std::function<void(Lib_FrmCons3Tree&)> operar) {
        op.dialog([&f, operar](QDialog&) { operar(f); });
        prompts().execDialog(f);
    }
    // The shown tree as text: each item's code, children in brackets.
    static QString forma(QTreeWidgetItem* item) {
        // Keeps the text before the first " - ", so "0102 - Tuercas" gives "0102". The root
        // caption has no separator and stays whole, and a node with an empty code renders as
        // nothing.
        QString t = item->text(0).section(QStringLiteral(" - "), 0, 0);
        // A leaf is just its code, with no brackets.
        if (item->childCount() == 0) return t;
        QStringList hijos;
        for (int i = 0; i < item->childCount(); ++i)
            hijos.append(forma(item->child(i)));
        // For example, 01 with children 0101 (holding 010101) and 0102 gives "01[0101[010101]
        // 0102]".
        return t + u'[' + hijos.join(u' ') + u']';
    }
    // Top-level items are joined with spaces. A widget with no items gives an empty string.
    static QString forma(const QTreeWidget* arbol) {
        QStringList partes;
        for (int i = 0; i < arbol->topLevelItemCount(); ++i)
            partes.append(forma(arbol->topLevelItem(i)));
        return partes.join(u' ');
    }
    // Nodes are keyed in the window's tree model as "A" followed by the code, so "0102" is looked
    // up as "A0102" and then mapped to its widget item.
    static QTreeWidgetItem* nodo(const Lib_FrmCons3Tree& f, const QString& codigo) {
        return f.itemDeNodo(f.arbol().buscarClave(u'A' + codigo));
    }
    // `n` is an integer primary key filled on insert, so ordering by `n` replays the list order
    // and lets a test decide which codes arrive before their children. Codes are pasted between
    // quotes as they are, and a null QString inserts an empty code.
    void tabla(const QStringList& codigos) {
        QString sql = QStringLiteral(
            "CREATE TABLE CODIGOS (n INTEGER PRIMARY KEY, C varchar(10), D varchar(30));");
        for (const QString& c : codigos) {
            sql += QStringLiteral("INSERT INTO CODIGOS (C, D) VALUES ('%1', 'Nodo %1');").arg(c);
        }
        // The CREATE and every INSERT go to the server as one multi-statement string.
        base().exec(sql);
    }
};

// The expected trees of the family tests (01, 0101, 010101, 0102, 02 …) are the rows of this view
// in code order.
const QString familias =
    QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA");
// Insertion order, not code order, so the order of rows is the one `tabla` was given.
const QString codigos = QStringLiteral("SELECT C, D FROM CODIGOS ORDER BY n");

TEST_F(ArbolLookup, BuildsTheTreeFromTheCodes) {
    ScriptedPrompts op;
    auto f = ventana(familias);
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Consulta..."));
        EXPECT_EQ(v.TreeV()->topLevelItem(0)->text(0), QStringLiteral("Consulta..."));
        EXPECT_TRUE(v.TreeV()->topLevelItem(0)->isExpanded());
        EXPECT_EQ(forma(v.TreeV()),
                  QStringLiteral("Consulta...[01[0101[010101] 0102] 02[0201 0202] 03[0301]]"));
        EXPECT_EQ(nodo(v, QStringLiteral("0102"))->text(0), QStringLiteral("0102 - Tuercas"));
        EXPECT_EQ(v.CmbSearch(0)->toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
    });

    // Traced against the shape checked below: 10 nests under 1, and 2 is top level. The empty code
    // becomes a node that takes 3, and 31 goes under 3. The repeated 3 raises one error and is
    // left out.
    tabla({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("2"), QString(),
           QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("31")});
    auto g = ventana(codigos);
    op.dialog([&](QDialog&) {
        EXPECT_EQ(forma(g->TreeV()), QStringLiteral("Consulta...[1[10] 2] [3[31]]"));
    });
    // The single answer queued for the error raised by the duplicate code.
    op.reportError(Prompt::Ignore); // the second code 3
    prompts().execDialog(*g);
    const auto reportes = op.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_EQ(reportes[0].title, QStringLiteral("ArmarTreeVAutomatico"));

    // No rows at all leave only the root caption.
    auto vacio =
        ventana(QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS WHERE 1 = 0"));
    mostrar(op, *vacio, [&](Lib_FrmCons3Tree& v) {
        EXPECT_EQ(forma(v.TreeV()), QStringLiteral("Consulta..."));
    });
    // Closing empties the tree widget, root included.
    vacio->Cerrar();
    EXPECT_EQ(vacio->TreeV()->topLevelItemCount(), 0);
}

TEST_F(ArbolLookup, CheckingReachesThreeLevelsDown) {
    ScriptedPrompts op;
    tabla({QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("111"), QStringLiteral("1111"),
           QStringLiteral("11111"), QStringLiteral("2")});
    // Checkbox mode with returned field "codigo". The checked codes end up in `Valores`, not in
    // `ValorDevuelto`.
    auto f = ventana(codigos, QStringLiteral("codigo"), true);
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        QTreeWidgetItem* uno = nodo(v, QStringLiteral("1"));
        v.TreeV()->setCurrentItem(uno);
        // Space toggles the check box of the current item.
        QTest::keyClick(v.TreeV(), Qt::Key_Space);
        EXPECT_EQ(uno->checkState(0), Qt::Checked);
        for (const QString& c :
             {QStringLiteral("11"), QStringLiteral("111"), QStringLiteral("1111")}) {
            EXPECT_EQ(nodo(v, c)->checkState(0), Qt::Checked) << c.toStdString();
        }
        // 11111 is four levels below 1, beyond the reach of a check. Sibling 2 is untouched.
        EXPECT_EQ(nodo(v, QStringLiteral("11111"))->checkState(0), Qt::Unchecked);
        EXPECT_EQ(nodo(v, QStringLiteral("2"))->checkState(0), Qt::Unchecked);
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    // `Valores` is indexed from 1. It holds 1 and the three checked descendants, in tree order, so
    // the count is 4.
    ASSERT_TRUE(f->Valores);
    ASSERT_EQ(f->Valores->Count(), 4);
    EXPECT_EQ(f->Valores->Item(1).toString(), QStringLiteral("1"));
    EXPECT_EQ(f->Valores->Item(4).toString(), QStringLiteral("1111"));
}

TEST_F(ArbolLookup, IncrementalSearchNewSearchAndKeys) {
    ScriptedPrompts op;
    auto f = ventana(familias);
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        // Typing a code moves the current item to that node. The following texts show that
        // descriptions match too, whatever their case.
        QTest::keyClicks(v.CmbSearch(0), QStringLiteral("01"));
        EXPECT_EQ(v.TreeV()->currentItem(), nodo(v, QStringLiteral("01")));
        v.CmbSearch(0)->setEditText(QStringLiteral("TORN"));
        EXPECT_EQ(v.TreeV()->currentItem(), nodo(v, QStringLiteral("0101")));
        v.CmbSearch(0)->setEditText(QStringLiteral("Herramientas"));
        EXPECT_EQ(v.TreeV()->currentItem(), nodo(v, QStringLiteral("02")));
        // An empty search text selects the root again.
        v.CmbSearch(0)->setEditText(QString());
        EXPECT_EQ(v.TreeV()->currentItem(), v.TreeV()->topLevelItem(0));

        enfocar(v.CmbSearch(0));
        // PageDown in the search box hands focus to the tree.
        QTest::keyClick(v.CmbSearch(0), Qt::Key_PageDown);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), v.TreeV());

        v.CmbSearch(0)->setEditText(QStringLiteral("cab"));
        QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
        // F5 splits the statement before its ORDER BY and appends " where Descripcion like
        // '%cab%'" to the part before it. That part already ends in a space, which gives the
        // double space. The order clause is then put back.
        EXPECT_EQ(v.SQL,
                  QStringLiteral(
                      "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS  where Descripcion like "
                      "'%cab%' ORDER BY IDFAMILIA"));
        EXPECT_EQ(v.SentenciaActual(), v.SQL);
        EXPECT_EQ(v.ClausulaOrden(), QStringLiteral("ORDER BY IDFAMILIA"));
        EXPECT_EQ(v.campoDeCaja(), QStringLiteral("Descripcion"));
        EXPECT_EQ(v.CmbSearch(0)->currentText(), QString());
        // Only 010101 matched, and with its parents absent it hangs directly under the root.
        EXPECT_EQ(forma(v.TreeV()), QStringLiteral("Consulta...[010101]"));
        // A search that finds nothing brings the tree before it back, and is not kept.
        const QString antes = v.SQL;
        v.CmbSearch(0)->setEditText(QStringLiteral("o'"));
        // Answer for the "nothing found" message this search raises.
        op.message(Prompt::Ok);
        QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
        EXPECT_EQ(forma(v.TreeV()), QStringLiteral("Consulta...[010101]"));
        EXPECT_EQ(v.SQL, antes);
        EXPECT_EQ(v.CmbSearch(0)->currentText(), QStringLiteral("o'"));
        const auto mensajes = op.recordsOf(ScriptedPrompts::Kind::Message);
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_TRUE(mensajes[0].text.startsWith(
            QStringLiteral("La búsqueda de \"o'\" en Descripcion no encontró ningún código; se "
                           "muestra otra vez el árbol anterior.")));
        EXPECT_TRUE(mensajes[0].text.endsWith(QStringLiteral("\"Nueva Busqueda\".")));
    });
    // The quote stayed inside the text searched for: the server took every statement.
    EXPECT_TRUE(op.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
}

TEST_F(ArbolLookup, SearchTextsStayInsideTheirQuotesSearchAfterSearch) {
    // Descriptions hold the words "order by" and "where" and a doubled quote. Later searches must
    // treat these as text, not as clauses.
    base().exec(QStringLiteral("INSERT INTO V_TA_FAMILIAS VALUES ('04', 'Tuercas order by 5'), "
                               "('0401', 'Tuercas d''acero where')"));
    ScriptedPrompts op;
    auto f = ventana(familias);
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        const auto buscar = [&](const QString& texto) {
            v.CmbSearch(0)->setEditText(texto);
            QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
            return forma(v.TreeV());
        };
        // A text holding "order by" or "where" decides neither where the next search splits
        // nor how it joins its condition.
        EXPECT_EQ(buscar(QStringLiteral("tuercas")), QStringLiteral("Consulta...[0102 04[0401]]"));
        // This search runs on the statement already narrowed by the previous one, which by now has
        // a where clause.
        EXPECT_EQ(buscar(QStringLiteral("d'acero where")), QStringLiteral("Consulta...[0401]"));
        // Nueva Busqueda resets to the whole query, so the next search matches only 04, "Tuercas
        // order by 5".
        QTest::mouseClick(v.CmdNueva(), Qt::LeftButton);
        EXPECT_EQ(buscar(QStringLiteral("s order by")), QStringLiteral("Consulta...[04]"));
        op.message(Prompt::Ok);
        // This text finds nothing among the rows the last search left. The message is answered,
        // the tree stays as it was, and the kept statement never holds the text.
        EXPECT_EQ(buscar(QStringLiteral("1%' OR 1=1 OR '5")), QStringLiteral("Consulta...[04]"));
        EXPECT_FALSE(v.SQL.contains(QStringLiteral("OR 1=1"))) << v.SQL.toStdString();
        EXPECT_EQ(v.ClausulaOrden(), QStringLiteral("ORDER BY IDFAMILIA"));
    });
    EXPECT_TRUE(op.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
}

TEST_F(ArbolLookup, NuevaBusquedaBringsTheWholeTreeBack) {
    ScriptedPrompts op;
    auto f = ventana(familias);
    const QString entero =
        QStringLiteral("Consulta...[01[0101[010101] 0102] 02[0201 0202] 03[0301]]");
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        // Searches accumulate: "o" and then "tor" narrow to 0101 and its child.
        for (const QString& texto : {QStringLiteral("o"), QStringLiteral("tor")}) {
            v.CmbSearch(0)->setEditText(texto);
            QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
        }
        EXPECT_EQ(forma(v.TreeV()), QStringLiteral("Consulta...[0101[010101]]"));
        QTest::mouseClick(v.CmdNueva(), Qt::LeftButton);
        EXPECT_EQ(forma(v.TreeV()), entero);
        // Nueva Busqueda restores the original statement exactly as it was given.
        EXPECT_EQ(v.SQL, familias);
        // And a search after it starts from the whole tree again.
        v.CmbSearch(0)->setEditText(QStringLiteral("medi"));
        QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
        // 03 could not have survived the earlier "tor" search, so finding it shows the search ran
        // against the whole query.
        EXPECT_EQ(forma(v.TreeV()), QStringLiteral("Consulta...[03]"));
        QTest::mouseClick(v.CmdNueva(), Qt::LeftButton);
        EXPECT_EQ(forma(v.TreeV()), entero);
    });
    // Every search in this test found something, so no message was raised.
    EXPECT_TRUE(op.recordsOf(ScriptedPrompts::Kind::Message).empty());
}

TEST_F(ArbolLookup, EnterPicksAndATextThatFindsNothingPicksNothing) {
    ScriptedPrompts op;
    auto f = ventana(familias, QStringLiteral("IDFAMILIA"));
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        const QColor base = v.CmbSearch(0)->lineEdit()->palette().color(QPalette::Base);
        // No node matches this text. The current item is cleared and the search box background
        // changes colour.
        v.CmbSearch(0)->setEditText(QStringLiteral("MEDICIÓN Z"));
        EXPECT_TRUE(v.sinCoincidencia());
        EXPECT_EQ(v.TreeV()->currentItem(), nullptr);
        EXPECT_NE(v.CmbSearch(0)->lineEdit()->palette().color(QPalette::Base), base);
        // Return with no match accepts nothing, so the window stays open.
        QTest::keyClick(v.CmbSearch(0), Qt::Key_Return);
        EXPECT_TRUE(v.isVisible());
        // Case and accents are folded.
        v.CmbSearch(0)->setEditText(QStringLiteral("MEDICIÓN"));
        EXPECT_FALSE(v.sinCoincidencia());
        EXPECT_EQ(v.CmbSearch(0)->lineEdit()->palette().color(QPalette::Base), base);
        EXPECT_EQ(v.TreeV()->currentItem(), nodo(v, QStringLiteral("03")));
        // Enter accepts the current node, whose IDFAMILIA "03" becomes `ValorDevuelto`.
        QTest::keyClick(v.CmbSearch(0), Qt::Key_Enter);
    });
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->ValorDevuelto.toString(), QStringLiteral("03"));

    auto g = ventana(familias, QStringLiteral("IDFAMILIA"));
    mostrar(op, *g, [&](Lib_FrmCons3Tree& v) {
        v.TreeV()->setCurrentItem(nodo(v, QStringLiteral("0201")));
        // Return inside the tree accepts its current node as well.
        QTest::keyClick(v.TreeV(), Qt::Key_Return);
    });
    EXPECT_EQ(g->result(), QDialog::Accepted);
    EXPECT_EQ(g->ValorDevuelto.toString(), QStringLiteral("0201"));
}

TEST_F(ArbolLookup, AHundredThousandCodesMakeTheWholeTree) {
    // 50 families of 40 subfamilies of 49 groups: 100,050 codes, parents before children.
    base().exec(QStringLiteral(
        "CREATE TABLE GRANDE (n INTEGER PRIMARY KEY, IDFAMILIA varchar(6), DESCRIPCION "
        "varchar(30));"
        "WITH RECURSIVE i(x) AS (SELECT 10 UNION ALL SELECT x + 1 FROM i WHERE x < 59),"
        " j(y) AS (SELECT 10 UNION ALL SELECT y + 1 FROM j WHERE y < 49),"
        " k(z) AS (SELECT 10 UNION ALL SELECT z + 1 FROM k WHERE z < 58),"
        " c(codigo) AS (SELECT CAST(x AS TEXT) FROM i UNION ALL SELECT x || y FROM i, j"
        "               UNION ALL SELECT x || y || z FROM i, j, k)"
        " INSERT INTO GRANDE (IDFAMILIA, DESCRIPCION) SELECT codigo, 'Grupo ' || codigo FROM c"
        " ORDER BY codigo;"));
    ScriptedPrompts op;
    auto f = ventana(QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM GRANDE ORDER BY n"),
                     QStringLiteral("CODIGO"), true);
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        // The 100,050 codes plus the root node.
        EXPECT_EQ(v.arbol().nodos().size(), 100051);
        QTreeWidgetItem* raiz = v.TreeV()->topLevelItem(0);
        ASSERT_EQ(v.TreeV()->topLevelItemCount(), 1);
        EXPECT_EQ(raiz->childCount(), 50);
        // child(49) is family 59, and its child(39) is subfamily 5949, which holds 49 groups.
        EXPECT_EQ(raiz->child(49)->childCount(), 40);
        EXPECT_EQ(raiz->child(49)->child(39)->childCount(), 49);
        EXPECT_EQ(nodo(v, QStringLiteral("594958"))->parent(), nodo(v, QStringLiteral("5949")));
        // No override cursor is left set once the tree has been built.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the busy pointer is gone
        v.CmbSearch(0)->setEditText(QStringLiteral("grupo 5949"));
        EXPECT_EQ(v.TreeV()->currentItem(), nodo(v, QStringLiteral("5949")));
        // Checking a family reaches its groups.
        nodo(v, QStringLiteral("59"))->setCheckState(0, Qt::Checked);
        EXPECT_EQ(nodo(v, QStringLiteral("594958"))->checkState(0), Qt::Checked);
        // 594958 is two levels below 59, inside the three-level reach. 584958 belongs to another
        // family.
        EXPECT_EQ(nodo(v, QStringLiteral("584958"))->checkState(0), Qt::Unchecked);
        v.CmbSearch(0)->setEditText(QStringLiteral("grupo 1010"));
        QTest::keyClick(v.CmbSearch(0), Qt::Key_F5);
        // "%grupo 1010%" matches only descriptions whose code starts with 1010, because each
        // description is "Grupo " followed directly by the code.
        EXPECT_EQ(v.arbol().nodos().size(), 51); // 1010 and its 49 groups, under the root
        QTest::mouseClick(v.CmdNueva(), Qt::LeftButton);
        EXPECT_EQ(v.arbol().nodos().size(), 100051);
    });
}

// The missing table raises one report, under AbrirRecordset. The Abort answer still leaves the
// window shown with only its root.
TEST_F(ArbolLookup, ARefusedStatementIsReportedOnce) {
    ScriptedPrompts op;
    auto f = ventana(QStringLiteral("SELECT C, D FROM NO_EXISTE ORDER BY C"));
    op.dialog([&](QDialog&) {
          EXPECT_EQ(forma(f->TreeV()), QStringLiteral("Consulta..."));
      }).reportError(Prompt::Abort);
    prompts().execDialog(*f);
    const auto reportes = op.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_EQ(reportes[0].title, QStringLiteral("AbrirRecordset"));
}

TEST_F(ArbolLookup, AcceptSingleNode) {
    ScriptedPrompts op;
    // A click selects the node and a double-click accepts it. The returned field name is matched
    // whatever its case, as "idposicion" and "Codigo" show.
    const auto elegir = [&](const QString& sql, const QString& campo, const QString& codigo) {
        auto f = ventana(sql, campo);
        mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
            QTreeWidgetItem* item = nodo(v, codigo);
            v.TreeV()->setCurrentItem(item);
            QTest::mouseClick(v.TreeV()->viewport(), Qt::LeftButton, {},
                              v.TreeV()->visualItemRect(item).center());
            QTest::mouseDClick(v.TreeV()->viewport(), Qt::LeftButton, {},
                               v.TreeV()->visualItemRect(item).center());
        });
        EXPECT_EQ(f->result(), QDialog::Accepted);
        return f->ValorDevuelto;
    };
    EXPECT_EQ(elegir(familias, QStringLiteral("IDFAMILIA"), QStringLiteral("0101")).toString(),
              QStringLiteral("0101"));
    EXPECT_EQ(elegir(QStringLiteral(
                         "SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES ORDER BY IDPOSICION"),
                     QStringLiteral("idposicion"), QStringLiteral("11"))
                  .toString(),
              QStringLiteral("11"));
    EXPECT_EQ(elegir(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO"),
                     QStringLiteral("Codigo"), QStringLiteral("21"))
                  .toString(),
              QStringLiteral("21"));
    // A code the table does not hold gives an empty text; another name returns nothing.
    EXPECT_EQ(
        elegir(QStringLiteral("SELECT '99', 'x'"), QStringLiteral("CODIGO"), QStringLiteral("99")),
        Variant(QString()));
    EXPECT_TRUE(elegir(familias, QStringLiteral("DESCRIPCION"), QStringLiteral("01")).isEmpty());

    // Accepting with no node selected is reported, and the window stays.
    auto f = ventana(familias, QStringLiteral("IDFAMILIA"));
    op.dialog([&](QDialog&) {
        QTest::mouseClick(f->CmdAceptar(), Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(f->CmdCancelar(), Qt::LeftButton);
    });
    op.reportError(Prompt::Abort);
    prompts().execDialog(*f);
    const auto reportes = op.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_EQ(reportes[0].title, QStringLiteral("HScroll1_Change"));
    EXPECT_EQ(f->ValorDevuelto, Variant(QString()));
    EXPECT_FALSE(f->Valores);
}

TEST_F(ArbolLookup, AcceptCheckedNodes) {
    ScriptedPrompts op;
    auto f = ventana(familias, QStringLiteral("IDFAMILIA"), true);
    mostrar(op, *f, [&](Lib_FrmCons3Tree& v) {
        // 02 is checked before the root, yet the values follow the tree order below, and 02's
        // codes appear only once.
        nodo(v, QStringLiteral("02"))->setCheckState(0, Qt::Checked);
        v.TreeV()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    // The root gives an empty code; then every node down to three levels, in the order added.
    QStringList valores;
    // The root contributes its empty code first. Then come the nodes it reaches, down to 010101,
    // three levels below it.
    for (long i = 1; i <= f->Valores->Count(); ++i)
        valores.append(f->Valores->Item(i).toString());
    EXPECT_EQ(valores,
              (QStringList{QString(), QStringLiteral("01"), QStringLiteral("0101"),
                           QStringLiteral("010101"), QStringLiteral("0102"), QStringLiteral("02"),
                           QStringLiteral("0201"), QStringLiteral("0202"), QStringLiteral("03"),
                           QStringLiteral("0301")}));

    auto g = ventana(
        QStringLiteral("SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES ORDER BY IDPOSICION"),
        QStringLiteral("IDPOSICION"), true);
    mostrar(op, *g, [&](Lib_FrmCons3Tree& v) {
        nodo(v, QStringLiteral("12"))->setCheckState(0, Qt::Checked);
        nodo(v, QStringLiteral("2"))->setCheckState(0, Qt::Checked);
        QTest::mouseClick(v.CmdAceptar(), Qt::LeftButton);
    });
    // Only the two checked codes are returned, in tree order, and `ValorDevuelto` stays empty in
    // checkbox mode.
    ASSERT_EQ(g->Valores->Count(), 2);
    EXPECT_EQ(g->Valores->Item(1).toString(), QStringLiteral("12"));
    EXPECT_EQ(g->Valores->Item(2).toString(), QStringLiteral("2"));
    EXPECT_TRUE(g->ValorDevuelto.isEmpty());
}

} // namespace
