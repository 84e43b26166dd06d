/*
 * Checks the lookup helpers that need no database: the stock level and its colour, the quantity
 * cell arithmetic under the default locale, incremental search over list cells and tree texts, the
 * list's width and resize measures, and the code tree built from rows. Tests that change the
 * default QLocale restore it before they end. The tree tests build from rows made by filas and
 * pass a Procedure whose handler either propagates errors or reports them to scripted prompts.
 * forma renders a built tree as one line, so each shape check is a single string comparison.
 */
#include "lookup/ArbolCodigos.h"
#include "lookup/BusquedaIncremental.h"
#include "lookup/CeldaCantidad.h"
#include "lookup/DisposicionLista.h"
#include "lookup/NivelStock.h"
#include "shared/Procedure.h"
#include "support/ScriptedPrompts.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Lets the level cases be written as plain numbers.
Currency cur(double v) {
    return Currency::fromDouble(v);
}

TEST(NivelStock, LevelsAndColours) {
    // As these cases show, level 4 comes for equal values, a zero or negative second value, or a
    // negative first one. Level 3 comes for a first value above the second, level 1 for zero
    // against a positive, and level 2 for a first value below a larger second.
    EXPECT_EQ(NivelStock::nivel(cur(10), cur(10)), 4);
    EXPECT_EQ(NivelStock::nivel(cur(10), cur(3)), 3);
    EXPECT_EQ(NivelStock::nivel(cur(0), cur(0)), 4);
    EXPECT_EQ(NivelStock::nivel(cur(0), cur(5)), 1);
    EXPECT_EQ(NivelStock::nivel(cur(10), cur(25)), 2);
    EXPECT_EQ(NivelStock::nivel(cur(0), cur(-2)), 4);
    EXPECT_EQ(NivelStock::nivel(cur(-1), cur(5)), 4);
    const Variant a(1), b(2), c(3), d(4);
    // color picks one of the four values by level, so level 3 yields the third.
    EXPECT_EQ(NivelStock::color(3, a, b, c, d), c);
    // aQColor reads red from the lowest byte and blue from the third: 0x102030 gives red 0x30,
    // green 0x20 and blue 0x10.
    EXPECT_EQ(NivelStock::aQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(NivelStock::aQColor(0xFFFF00), QColor(0, 255, 255));
    EXPECT_EQ(NivelStock::aQColor(0x102030), QColor(0x30, 0x20, 0x10));
}

TEST(CeldaCantidad, ReadsEitherSeparatorAndWritesTheLocale) {
    // Keeps the current default so the locale changes below do not reach later tests.
    const QLocale previo;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Under a dot locale the sum keeps one decimal, and an empty cell counts as zero, giving
    // "1.0". A subtraction that reaches zero is written with two decimals, "0.00".
    EXPECT_EQ(CeldaCantidad::sumarUno(QStringLiteral("2.0")), QStringLiteral("3.0"));
    EXPECT_EQ(CeldaCantidad::sumarUno(QString()), QStringLiteral("1.0"));
    EXPECT_EQ(CeldaCantidad::restarUno(QStringLiteral("1.0")), QStringLiteral("0.00"));
    EXPECT_EQ(CeldaCantidad::restarUno(QStringLiteral("3.5")), QStringLiteral("2.5"));
    // No group separators are written: 1234567.5 becomes "1234567.50".
    EXPECT_EQ(CeldaCantidad::dosDecimales(1234567.5), QStringLiteral("1234567.50"));
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    // A cell written under a comma locale keeps its fraction when read back.
    EXPECT_EQ(CeldaCantidad::sumarUno(QStringLiteral("2,50")), QStringLiteral("3,5"));
    // A dot-separated cell still reads under a comma locale, and the result is written with the
    // locale's comma.
    EXPECT_EQ(CeldaCantidad::sumarUno(QStringLiteral("2.5")), QStringLiteral("3,5"));
    // "0.00" reads as zero even under the comma locale, while "0,5" does not count as sold out.
    EXPECT_TRUE(CeldaCantidad::agotada(QStringLiteral("0.00")));
    EXPECT_FALSE(CeldaCantidad::agotada(QStringLiteral("0,5")));
    QLocale::setDefault(previo);
}

TEST(BusquedaIncremental, ListAndTree) {
    const QStringList celdas{QStringLiteral(" Arandela "), QStringLiteral("tornillo"),
                             QStringLiteral("Tuerca")};
    // Blanks around cells and around the typed text are ignored, and so is case. The first cell
    // that starts with the text wins: "t" finds "tornillo" at 1 before "Tuerca". An empty text
    // gives 0, and no match gives -1.
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral("t")), 1);
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral(" TU")), 2);
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral("ar")), 0);
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QString()), 0);
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral("zz")), -1);

    const QStringList textos{QStringLiteral("Consulta..."), QStringLiteral("01 - Bulonería"),
                             QStringLiteral("0101 - Tornillos"),
                             QStringLiteral("02 - Herramientas - mano")};
    // The matches start either at the start of the whole text or after the first " - ". So "torn"
    // finds "0101 - Tornillos", "herramientas - m" reaches into a description that holds its own "
    // - ", and "cons" finds the first entry. "01" stops at 1 before "0101".
    EXPECT_EQ(BusquedaIncremental::enArbol(textos, QString()), 0);
    EXPECT_EQ(BusquedaIncremental::enArbol(textos, QStringLiteral("01")), 1);
    EXPECT_EQ(BusquedaIncremental::enArbol(textos, QStringLiteral("0101")), 2);
    EXPECT_EQ(BusquedaIncremental::enArbol(textos, QStringLiteral("torn")), 2);
    EXPECT_EQ(BusquedaIncremental::enArbol(textos, QStringLiteral("herramientas - m")), 3);
    EXPECT_EQ(BusquedaIncremental::enArbol(textos, QStringLiteral("cons")), 0);
    EXPECT_EQ(BusquedaIncremental::enArbol(textos, QStringLiteral("x")), -1);
}

TEST(BusquedaIncremental, CaseAndAccentsFoldButTheEnyeStays) {
    const QStringList celdas{QStringLiteral("Nuñez"), QStringLiteral("Núñez"),
                             QStringLiteral("PÉREZ Juan"), QStringLiteral("Nunez")};
    // Case and acute accents fold, so "nunez" passes over "Nuñez" and "Núñez" and lands on "Nunez"
    // at 3. "NÚÑ" keeps its Ñ and matches "Nuñez" at 0.
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral("nunez")), 3);
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral("NÚÑ")), 0);
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral("perez j")), 2);
    // A decomposed accent typed in the box finds the precomposed one stored.
    EXPECT_EQ(BusquedaIncremental::enLista(celdas, QStringLiteral("pe\u0301rez")), 2);

    const BusquedaIncremental::Arbol arbol(
        {QStringLiteral("Consulta..."), QStringLiteral("01 - Medición"),
         QStringLiteral("02 - Ñandúes"), QStringLiteral("03 - Nandu")});
    // The stored texts fold the same way as in enLista: "MEDICION" finds "Medición". The ñ stays
    // apart from n, so "nandu" finds entry 3 and "ñandu" finds entry 2.
    EXPECT_EQ(arbol.buscar(QStringLiteral("MEDICION")), 1);
    EXPECT_EQ(arbol.buscar(QStringLiteral("nandu")), 3);
    EXPECT_EQ(arbol.buscar(QStringLiteral("ñandu")), 2);
    EXPECT_EQ(arbol.buscar(QString()), 0);
    // With no texts at all even an empty search gives -1, where a filled tree gives 0.
    EXPECT_EQ(BusquedaIncremental::Arbol().buscar(QString()), -1);
}

TEST(DisposicionLista, WidthsAndResizeRules) {
    // From these numbers: total is the sum of the columns, 5280.4. lista adds 360 to it, franja is
    // lista without its fraction, barra equals the total, and ventana is lista plus 280.
    auto a = DisposicionLista::calcularAncho({2880, 1440.4, 960}, 20000);
    EXPECT_DOUBLE_EQ(a.total, 5280.4);
    EXPECT_DOUBLE_EQ(a.lista, 5640.4);
    EXPECT_DOUBLE_EQ(a.franja, 5640);
    EXPECT_DOUBLE_EQ(a.barra, 5280.4);
    EXPECT_EQ(a.maximoBarra, 3672); // (5640 + 480) * 0.6
    EXPECT_DOUBLE_EQ(a.ventana, 5920.4);
    // Wider than the screen: the window takes the screen less 480.
    a = DisposicionLista::calcularAncho({19500}, 20000);
    EXPECT_DOUBLE_EQ(a.ventana, 19520);
    a = DisposicionLista::calcularAncho({40000}, 20000);
    // maximoBarra is not held to the screen: it stays above the capped window width of 19520.
    EXPECT_EQ(a.maximoBarra, 32700);
    EXPECT_DOUBLE_EQ(a.ventana, 19520);

    // The widths follow the second argument: 9000 less 120 for the strip and the bar, and a
    // further 20 less for the list.
    const auto m = DisposicionLista::alRedimensionar(6600, 9000, 735, 4815, 255);
    EXPECT_DOUBLE_EQ(m.altoFranja, 5385);
    EXPECT_DOUBLE_EQ(m.altoLista, 4050);
    EXPECT_DOUBLE_EQ(m.anchoFranja, 8880);
    EXPECT_DOUBLE_EQ(m.anchoLista, 8860);
    EXPECT_DOUBLE_EQ(m.arribaMarco, 5445);
    EXPECT_DOUBLE_EQ(m.arribaBarra, 5010);
    EXPECT_DOUBLE_EQ(m.anchoBarra, 8880);
    EXPECT_DOUBLE_EQ(m.izquierdaMarco, 2092.5);
}

// Rows as GetRows gives them: field 0 codes, field 1 descriptions.
std::vector<std::vector<Variant>> filas(const QStringList& codigos) {
    // Column-major: the outer vector has one entry per field, and each inner vector has one entry
    // per row. The description is "d" plus the code, so code "01" gives the node text "01 - d01".
    std::vector<std::vector<Variant>> v(2);
    for (const QString& c : codigos) {
        v[0].push_back(c);
        v[1].push_back(QStringLiteral("d") + c);
    }
    return v;
}

// The tree as text: every node's key, children in brackets.
QString forma(const ArbolCodigos& a, const QList<int>& nodos) {
    QStringList partes;
    for (int n : nodos) {
        QString t = a.nodos()[n].clave;
        if (!a.nodos()[n].hijos.isEmpty()) t += u'[' + forma(a, a.nodos()[n].hijos) + u']';
        partes.append(t);
    }
    return partes.join(u' ');
}

TEST(ArbolCodigos, ShapeFollowsTheCodeLengths) {
    // None of these rows is a duplicate, so the propagating handler has nothing to pass on.
    Procedure p(Handler::propagate());
    ArbolCodigos a;
    a.construir(filas({QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("0102"),
                       QStringLiteral("02"), QStringLiteral("0201")}),
                p);
    // Node 0 is the root, with key "A", and every key is "A" followed by the code. A code that
    // extends the one before it becomes its child. codigo gives the code back, and gives an empty
    // string for the root.
    EXPECT_EQ(forma(a, a.raices()), QStringLiteral("A[A01[A0101 A0102] A02[A0201]]"));
    EXPECT_EQ(a.nodos()[1].texto, QStringLiteral("01 - d01"));
    EXPECT_EQ(a.codigo(2), QStringLiteral("0101"));
    EXPECT_EQ(a.codigo(0), QString());

    ArbolCodigos b;
    // Code lengths decide the nesting, not a fixed width: one-character codes sit under the root,
    // and "10" goes under "1".
    b.construir(filas({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("2")}), p);
    EXPECT_EQ(forma(b, b.raices()), QStringLiteral("A[A1[A10] A2]"));

    // A jump of two levels up, and an empty code beside the root.
    ArbolCodigos c;
    c.construir(filas({QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010101"),
                       QStringLiteral("02"), QString(), QStringLiteral("03")}),
                p);
    // "02" climbs from three levels deep back to sit beside "01". The empty code opens a second
    // root "A", and "03", which follows it, goes under that new root.
    EXPECT_EQ(forma(c, c.raices()), QStringLiteral("A[A01[A0101[A010101]] A02] A[A03]"));

    ArbolCodigos vacio;
    vacio.construir({}, p);
    // No rows still leave the lone root.
    EXPECT_EQ(forma(vacio, vacio.raices()), QStringLiteral("A"));
}

TEST(ArbolCodigos, DuplicateCodeIsReportedAndSkippedOnGoingOn) {
    // The scripted operator answers the next error report with Ignore. The report handler shows
    // errors under the given title.
    ScriptedPrompts operador;
    operador.reportError(Prompt::Ignore);
    Procedure p(Handler::report(QStringLiteral("ArmarTreeVAutomatico")));
    ArbolCodigos a;
    a.construir(filas({QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("0101"),
                       QStringLiteral("0102")}),
                p);
    // The second "0101" is dropped, and building goes on to "0102". Exactly one report is
    // recorded, with the handler's title and ClaveRepetida as its number.
    EXPECT_EQ(forma(a, a.raices()), QStringLiteral("A[A01[A0101 A0102]]"));
    const auto reportes = operador.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_EQ(reportes[0].title, QStringLiteral("ArmarTreeVAutomatico"));
    EXPECT_EQ(reportes[0].number, ArbolCodigos::ClaveRepetida);
    // Keys are compared without regard to letter case.
    operador.reportError(Prompt::Ignore);
    ArbolCodigos c;
    c.construir(filas({QStringLiteral("a1"), QStringLiteral("A1"), QStringLiteral("a2")}), p);
    // "A1" clashes with "a1", and the first spelling is the one kept. buscarClave also ignores
    // case, so "AA2" finds node 2. The bare root key "A" gives -1.
    EXPECT_EQ(forma(c, c.raices()), QStringLiteral("A[Aa1 Aa2]"));
    EXPECT_EQ(c.buscarClave(QStringLiteral("AA2")), 2);
    EXPECT_EQ(c.buscarClave(QStringLiteral("A")), -1);

    // Abort leaves the tree as far as it got.
    ScriptedPrompts otro;
    otro.reportError(Prompt::Abort);
    Procedure q(Handler::report(QStringLiteral("ArmarTreeVAutomatico")));
    ArbolCodigos b;
    b.construir(filas({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}), q);
    // After Abort, the "2" row that follows the duplicate is never added.
    EXPECT_EQ(forma(b, b.raices()), QStringLiteral("A[A1]"));
}

TEST(ArbolCodigos, DescendantsDownToThreeLevels) {
    Procedure p(Handler::propagate());
    ArbolCodigos a;
    a.construir(filas({QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("111"),
                       QStringLiteral("1111"), QStringLiteral("11111"), QStringLiteral("2")}),
                p);
    QStringList claves;
    // Goes at most three levels below node 1, so "A11111", four levels down, is left out.
    for (int n : a.descendientes(1, 3))
        claves.append(a.nodos()[n].clave);
    EXPECT_EQ(claves, (QStringList{QStringLiteral("A11"), QStringLiteral("A111"),
                                   QStringLiteral("A1111")}));
    EXPECT_EQ(a.descendientes(0, 3).size(), 4); // 1, 11, 111 and 2
}

} // namespace
