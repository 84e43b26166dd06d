// A new user's tour of the demo: the exports, amounts, the filter, the keys and deletions, walked
// with real keys and clicks, judged from the database and the exported files. Grid columns of the
// demo table: 0 id, 1 Nombre_y_Apellido, 2 Domicilio, 3 Localidad, ... 9 Saldo (money).
#include "OperatorScenario.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The ids of a page's rows, in their order.
QStringList pageIds(const QString& page) {
    QFile html(page);
    if (!html.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression row(u"<TR> <TD>([^<]*)<TD>"_s);
    QStringList ids;
    for (const auto& m : row.globalMatch(QString::fromLatin1(html.readAll())))
        ids << m.captured(1);
    return ids;
}

} // namespace

TEST_F(OperatorScenario, BothExportsHoldTheGridAsItShowsEditedAndSorted) {
    start();
    goTo(5, 2);
    editCell(u"Calle Editada 15"_s);
    key("Down Right");
    ASSERT_TRUE(
        waitForStored(u"SELECT Domicilio FROM MA_contactos WHERE id = 5"_s, u"Calle Editada 15"_s));
    // Names descending, chosen in the sort selector; the grid has the keys again after it.
    goTo(1, 1);
    click({150, 26});
    key("Down Down Down Down Down Down Return");
    key("Down");

    // A name typed without its extension, over a workbook that exists: asked, and replaced.
    const QString book = outputFolder() + u"/libro.xlsx"_s;
    {
        QFile old(book);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("anterior");
    }
    const std::vector<QPoint> buttons = toolbarButtons(screenshot());
    ASSERT_EQ(buttons.size(), 3u);
    click(buttons[2]);
    ASSERT_TRUE(saveAs(outputFolder() + u"/libro"_s));
    const QString replace = waitWindow(u"^Guardar como"_s);
    ASSERT_FALSE(replace.isEmpty());
    answer(replace, u"alt+s"_s); // "Sí"
    ASSERT_TRUE(waitUntil([&] { return opened().contains(book); }, 30s));
    click(buttons[1]);
    const QString page = outputFolder() + u"/grilla.htm"_s;
    ASSERT_TRUE(saveAs(outputFolder() + u"/grilla"_s));
    ASSERT_TRUE(waitUntil([&] { return opened().contains(page); }, 10s));
    ASSERT_TRUE(closeProgram());

    // The workbook holds the page's rows in the page's order: sorted, with the edit.
    const std::optional<QString> rows =
        run(u"/usr/bin/python3"_s,
            {u"-c"_s,
             u"import openpyxl, sys\n"
             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
             "for r in ws.iter_rows(min_row=6):\n"
             "    print('%s|%s|%s' % (r[0].value, r[1].value or '', r[2].value or ''))\n"_s,
             book},
            30s);
    ASSERT_TRUE(rows.has_value());
    QStringList ids;
    QString firstName, domicilio5;
    for (const QString& line : rows->split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'|');
        ids << cells[0];
        if (firstName.isEmpty()) firstName = cells[1];
        if (cells[0] == u"5"_s) domicilio5 = cells[2];
    }
    EXPECT_EQ(ids.size(), 320);
    EXPECT_EQ(ids, pageIds(page));
    EXPECT_TRUE(firstName.startsWith(u'V')) << firstName.toStdString();
    EXPECT_EQ(domicilio5, u"Calle Editada 15"_s);
}

TEST_F(OperatorScenario, AmountsAreStoredAsReadAndOddStoredValuesSave) {
    start();
    // Id 12 holds -2120.2799999999997: typed over with its thousands point.
    goTo(12, 9);
    editCell(u"1.234,50"_s);
    key("Down Right");
    EXPECT_TRUE(waitForStored(u"SELECT Saldo FROM MA_contactos WHERE id = 12"_s, u"1234.5"_s));
    // Id 28 (-947.3200000000002): a point typed as the decimal comma.
    goTo(28, 9);
    editCell(u"-947.3"_s);
    key("Up Left");
    EXPECT_TRUE(waitForStored(u"SELECT Saldo FROM MA_contactos WHERE id = 28"_s, u"-947.3"_s));
    // Nothing was left to ask about or to keep: the window closes at once.
    ASSERT_TRUE(closeProgram());
}

TEST_F(OperatorScenario, TheFilterGroupsItsLinesSaysWhenItFindsNothingAndIsTakenAway) {
    start();
    const auto filter = [&](const QString& criterion) {
        const std::vector<QPoint> buttons = toolbarButtons(screenshot());
        ASSERT_EQ(buttons.size(), 3u);
        click(buttons[0]);
        // The view shows, and the window has taken its size and place.
        QRect was;
        ASSERT_TRUE(waitUntil(
            [&] {
                const QRect now = placement();
                const bool settled = now == was && toolbarButtons(screenshot()).size() != 3;
                was = now;
                return settled;
            },
            10s));
        click({272, 148}); // the criterion box
        key("ctrl+a Delete");
        const QStringList lines = criterion.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) key("Return");
            typeText(lines[i]);
        }
        click({placement().width() - 65, 220}); // "Aceptar"
    };
    const auto exportPage = [&](const QString& name) {
        const std::vector<QPoint> buttons = toolbarButtons(screenshot());
        EXPECT_EQ(buttons.size(), 3u);
        click(buttons[1]);
        const QString page = outputFolder() + u"/"_s + name;
        EXPECT_TRUE(saveAs(page));
        EXPECT_TRUE(waitUntil([&] { return opened().contains(page); }, 10s));
        return pageIds(page);
    };
    // (Córdoba or Salta) and a balance over 100.5, as the lines were joined.
    filter(u"Localidad = 'Córdoba'\n Or Localidad = 'Salta'\nAnd Saldo > 100.5"_s);
    ASSERT_TRUE(waitUntil([&] { return toolbarButtons(screenshot()).size() == 3; }, 10s));
    const QString grouped =
        stored(u"SELECT count(*) FROM MA_contactos WHERE (Localidad = 'Córdoba' "
               "OR Localidad = 'Salta') AND Saldo > 100.5"_s);
    EXPECT_EQ(QString::number(exportPage(u"agrupado.htm"_s).size()), grouped);

    // Nothing found: said so, with a word on %; Esc then leaves the view.
    filter(u"Localidad Like 'cordoba'"_s);
    const QString told = waitWindow(u"^Filtro$"_s);
    ASSERT_FALSE(told.isEmpty());
    saveScreenshot(u"filtro-vacio"_s);
    answer(told, u"Return"_s);
    key("Escape");
    ASSERT_TRUE(waitUntil([&] { return toolbarButtons(screenshot()).size() == 3; }, 10s));
    saveScreenshot(u"filtro-activo"_s);

    // "Quitar filtro" by the grid: the whole table again.
    key("alt+q");
    EXPECT_EQ(exportPage(u"entera.htm"_s).size(), 320);
    ASSERT_TRUE(closeProgram());
}

TEST_F(OperatorScenario, TheKeysStayInTheGridAndDeleteTakesEverySelectedRow) {
    start();
    // The grid has the keys from the start: Down moves in it, not the sort selector.
    key("Down Down Delete");
    QString box = waitWindow(u"^Elimar Registro"_s);
    answer(box, u"alt+a"_s); // "Aceptar"
    ASSERT_TRUE(waitForStored(u"SELECT count(*) FROM MA_contactos WHERE id = 3"_s, u"0"_s));
    // The current cell stayed on the row that followed (id 4). Esc there changes nothing; F2
    // edits the name; Tab closes the edit and goes on within the grid, Down and Right leave the
    // row, which writes it.
    key("Escape Right F2");
    typeText(u" Jr."_s);
    key("Tab Down Right");
    EXPECT_TRUE(waitForStored(u"SELECT Nombre_y_Apellido FROM MA_contactos WHERE id = 4"_s,
                              u"Sofía Suárez Jr."_s));

    // Rows 5 to 7 (ids 6, 7 and 8) selected: one question, three records gone.
    goTo(5, 1);
    key("shift+Down shift+Down Delete");
    box = waitWindow(u"^Eliminar registros"_s);
    ASSERT_FALSE(box.isEmpty());
    answer(box, u"alt+a"_s);
    EXPECT_TRUE(
        waitForStored(u"SELECT count(*) FROM MA_contactos WHERE id IN (6, 7, 8)"_s, u"0"_s));
    EXPECT_EQ(stored(u"SELECT count(*) FROM MA_contactos"_s), u"316"_s);
    // The current cell went on to the row after them (id 9).
    editCell(u"Cerca"_s);
    key("Down Right");
    EXPECT_TRUE(
        waitForStored(u"SELECT Nombre_y_Apellido FROM MA_contactos WHERE id = 9"_s, u"Cerca"_s));
    ASSERT_TRUE(closeProgram());
}
