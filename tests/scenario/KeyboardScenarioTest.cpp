// The operator without a mouse, on a screen at twice the usual scale: the context menu, the
// filter, an export and an edit, by keys alone; pictures of the window are left for a person.
#include "OperatorScenario.h"

#include <QFileInfo>
#include <QImage>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST_F(OperatorScenario, EveryFunctionByKeysAtDoubleScale) {
    setProgramVariable(u"QT_SCALE_FACTOR"_s, u"2"_s);
    start();
    // Twice the designed size (550 x 309).
    EXPECT_GE(placement().width(), 1000);

    // The context menu at the current cell, from the keyboard.
    const auto windows = [&] {
        return run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"contactos"_s})
            .value_or(QString())
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    };
    goTo(3, 1);
    const qsizetype before = windows();
    key("shift+F10");
    // The menu is a window of its own.
    EXPECT_TRUE(waitUntil([&] { return windows() > before; }, 5s));
    saveScreenshot(u"teclado-menu-2x"_s);
    key("Escape");

    // The filter by its keys: Ctrl+Shift+F, the statement typed, Ctrl+Enter.
    key("ctrl+shift+f");
    const QString filterShot = saveScreenshot(u"teclado-filtro-2x"_s);
    EXPECT_TRUE(QFileInfo::exists(filterShot));
    key("alt+s");
    typeText(u"id <= 3"_s);
    key("ctrl+Return");
    // Rows 1 to 3 only: the fourth row is blank, and an edit there goes nowhere. Row 2 edited
    // with Tab leaving the editor for the next cell.
    goTo(2, 1);
    key("F2");
    key("ctrl+a");
    typeText(u"Teclado Uno"_s);
    key("Tab");
    key("Down");
    EXPECT_TRUE(waitForStored(u"SELECT Nombre_y_Apellido FROM MA_contactos WHERE id = 2"_s,
                              u"Teclado Uno"_s));
    saveScreenshot(u"teclado-filtrado-2x"_s);
    // Alt+Q: the whole table again (the button is pressed a moment after its key, and the
    // reload puts the current cell back on the first row: the next keys wait for it).
    const QImage filtered = screenshot();
    key("alt+q");
    ASSERT_TRUE(waitUntil([&] { return screenshot() != filtered; }, 10s));

    // An export by its keys leaves the current cell where it was: the next edit lands there.
    goTo(5, 1);
    key("ctrl+shift+h");
    const QString page = outputFolder() + u"/teclado.htm"_s;
    ASSERT_TRUE(saveAs(page));
    ASSERT_TRUE(waitUntil([&] { return opened().contains(page); }, 10s));
    key("F2");
    key("ctrl+a");
    typeText(u"Teclado Cinco"_s);
    key("Return");
    key("Up");
    EXPECT_TRUE(waitForStored(u"SELECT Nombre_y_Apellido FROM MA_contactos WHERE id = 5"_s,
                              u"Teclado Cinco"_s));
    saveScreenshot(u"teclado-grilla-2x"_s);
    EXPECT_TRUE(closeProgram());
}
