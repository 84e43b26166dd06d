// The grid's daily tools as the operator uses them on the demo database: the zoom box, a filter
// from the current cell, and columns hidden from the header and kept for the next start. Grid
// columns of the demo table: 0 id, 1 Nombre_y_Apellido, 2 Domicilio, 3 Localidad, 4 Telefono,
// 5 Email, 6 Observaciones, ...; grid row r shows the record of id r.
#include "OperatorScenario.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class GridToolsScenario : public OperatorScenario {
protected:
    QString field(const QString& column, int id) const {
        return stored(u"SELECT %1 FROM MA_contactos WHERE id = %2"_s.arg(column).arg(id));
    }
    // The page the "HTM" button writes, read back.
    QString exportPage(const QString& name) {
        click(toolbarButtons(screenshot())[1]);
        const QString page = outputFolder() + u'/' + name;
        if (!saveAs(page) || !waitUntil([&] { return opened().contains(page); }, 10s)) return {};
        QFile html(page);
        return html.open(QIODevice::ReadOnly) ? QString::fromLatin1(html.readAll()) : QString();
    }
    void rightClick(QPoint at) {
        EXPECT_TRUE(run(u"xdotool"_s,
                        {u"mousemove"_s, u"--sync"_s, u"--window"_s, mainWindow(),
                         QString::number(at.x()), QString::number(at.y()), u"click"_s, u"3"_s}));
    }
};

TEST_F(GridToolsScenario, ZoomBoxThenFilterByTheCurrentCell) {
    start();
    // Shift+F2: a long observation on two lines, written when the row is left.
    goTo(2, 6);
    key("shift+F2");
    QString box = waitWindow(u"^Zoom"_s);
    ASSERT_FALSE(box.isEmpty());
    key("ctrl+a");
    typeText(u"Llamar por la tarde."_s);
    key("Return");
    typeText(u"Pidió presupuesto."_s);
    answer(box, u"alt+a"_s); // "Aceptar"
    key("Down");
    EXPECT_TRUE(waitForStored(u"SELECT Observaciones FROM MA_contactos WHERE id = 2"_s,
                              u"Llamar por la tarde.\nPidió presupuesto."_s));
    // Esc leaves the cell as it was: the row's other change is written, the box's text not.
    const QString before = field(u"Observaciones"_s, 3);
    key("shift+F2");
    box = waitWindow(u"^Zoom"_s);
    typeText(u" no va"_s);
    answer(box, u"Escape"_s);
    key("Left Left Left");
    editCell(u"Rafaela"_s);
    key("Down");
    EXPECT_TRUE(waitForStored(u"SELECT Localidad FROM MA_contactos WHERE id = 3"_s, u"Rafaela"_s));
    EXPECT_EQ(field(u"Observaciones"_s, 3), before);

    // F7 on a town: the grid keeps that town's rows; the page holds them, and no Null shows in
    // it as a word.
    goTo(1, 3);
    const QString town = field(u"Localidad"_s, 1);
    key("F7");
    const QString rows =
        stored(u"SELECT count(*) FROM MA_contactos WHERE Localidad = '%1'"_s.arg(town));
    ASSERT_GT(rows.toInt(), 1);
    const QString page = exportPage(u"localidad.htm"_s);
    EXPECT_EQ(page.count(u"<tr"_s, Qt::CaseInsensitive), rows.toInt() + 1);
    EXPECT_FALSE(page.contains(u"(nulo)"_s));
    // Shift+F7 on the first row's name leaves that person out, within the same town.
    key("ctrl+Home Right");
    const QString name = field(u"Nombre_y_Apellido"_s, 1);
    key("shift+F7");
    const QString others =
        stored(u"SELECT count(*) FROM MA_contactos WHERE Localidad = '%1' AND "
               "(Nombre_y_Apellido <> '%2' OR Nombre_y_Apellido IS NULL)"_s.arg(town, name));
    const QString fewer = exportPage(u"sin_uno.htm"_s);
    EXPECT_EQ(fewer.count(u"<tr"_s, Qt::CaseInsensitive), others.toInt() + 1);
    ASSERT_TRUE(closeProgram());
}

TEST_F(GridToolsScenario, ColumnsHiddenFromTheHeaderComeBackAtTheNextStart) {
    start();
    const GridLayout grid = measureGrid(2);
    // The header's context menu over "Domicilio": its first entry hides the column.
    rightClick({grid.cell.center().x(), grid.cell.top() - grid.pitch / 2});
    key("Down Return");
    ASSERT_TRUE(closeProgram());
    const QString path = settingsFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString kept = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(kept.contains(u"Domicilio"_s) && kept.contains(u"oculta"_s)) << kept.toStdString();
    EXPECT_EQ(file.permissions() & 0x0077, 0) << "the operator's settings file is theirs alone";

    // The next start: Right from the key column passes the hidden column by.
    restart();
    key("ctrl+Home Right Right");
    editCell(u"Oculta la anterior"_s);
    key("Down");
    EXPECT_TRUE(waitForStored(u"SELECT Localidad FROM MA_contactos WHERE id = 1"_s,
                              u"Oculta la anterior"_s));
    // The page still holds every column of the table, in its order.
    const QString page = exportPage(u"columnas.htm"_s);
    EXPECT_TRUE(page.contains(u"Domicilio"_s));
    EXPECT_LT(page.indexOf(u"Domicilio"_s), page.indexOf(u"Localidad"_s));
    // "Restablecer columnas", the menu's last entry: the file forgets them.
    rightClick({grid.cell.center().x(), grid.cell.top() - grid.pitch / 2});
    key("Up Return");
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile again(path);
            return again.open(QIODevice::ReadOnly) && !again.readAll().contains("oculta");
        },
        10s));
    ASSERT_TRUE(closeProgram());
}

} // namespace
