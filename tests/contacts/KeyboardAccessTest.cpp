// The window without a mouse: the toolbar's functions by their keys and in the context menu, the
// filter view as a dialog, the operator's place kept, and what assistive technology reads.
#include "ContactsWindowFixture.h"
#include "contacts/access/WindowKeys.h"
#include "contacts/export/ExportNames.h"
#include "contacts/find/FindBar.h"
#include "support/ScriptedPrompts.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

struct KeyboardAccess : ContactsWindow {
    // Presses keys where the focus is, as the keyboard does.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    // The texts of the popup menu opened by `open`, which is closed again.
    QStringList menuOpenedBy(const std::function<void()>& open, QRect* where = nullptr) {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                texts << a->text() + (a->isEnabled() ? u""_s : u" (inactiva)"_s) +
                             (a->shortcut().isEmpty() ? u""_s
                                                      : u" [%1]"_s.arg(a->shortcut().toString()));
            }
            if (where) *where = menu->geometry();
            menu->close();
        });
        open();
        // The window manager gives the window back its activation once the menu is gone.
        QApplication::setActiveWindow(w.get());
        return texts;
    }
    // The grid's cell as assistive technology finds it: the grid's focused child.
    QAccessibleInterface* focusedCell() {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid());
        return table ? table->focusChild() : nullptr;
    }
};

TEST_F(KeyboardAccess, TheToolbarsFunctionsHaveKeysShownInTheirTipsAndInTheContextMenu) {
    open();
    FlexGrid& g = grid();
    ASSERT_EQ(QApplication::focusWidget(), &g);
    // Every key its own: none taken twice in the grid view.
    QSet<QAction*> actions;
    for (QAction* a : w->findChildren<QAction*>())
        actions.insert(a);
    for (QAction* a : g.actions())
        actions.insert(a);
    for (QAction* a : w->FrmPlanilla->actions())
        actions.insert(a);
    QStringList keys;
    for (QAction* a : actions) {
        for (const QKeySequence& k : a->shortcuts())
            keys << k.toString();
    }
    // Against the window's access keys too.
    keys << u"Alt+Q"_s << u"Alt+O"_s << u"Alt+D"_s << u"Alt+R"_s;
    EXPECT_GE(keys.size(), 12);
    for (const QString& k : keys)
        EXPECT_EQ(keys.count(k), 1) << k.toStdString();

    const QString filtroKeys = WindowKeys::filtroKeys().toString(QKeySequence::NativeText);
    QToolButton* filtro = nullptr;
    for (QToolButton* b : w->Toolbar2->findChildren<QToolButton*>()) {
        if (b->defaultAction() && b->defaultAction()->objectName() == u"Filtro"_s) filtro = b;
    }
    ASSERT_NE(filtro, nullptr);
    EXPECT_TRUE(filtro->toolTip().contains(filtroKeys)) << filtro->toolTip().toStdString();
    EXPECT_EQ(filtro->accessibleName(), u"Filtro"_s);

    // Down to row 8 and over to the name, then Shift+F10: the menu opens at that cell.
    for (int i = 0; i < 7; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Right);
    QRect menu;
    const QStringList texts = menuOpenedBy([&] { press(Qt::Key_F10, Qt::ShiftModifier); }, &menu);
    const QRect cell = g.visualRect(g.model()->index(7, 1));
    EXPECT_TRUE(menu.contains(g.viewport()->mapToGlobal(cell.center())) ||
                menu.topLeft() == g.viewport()->mapToGlobal(cell.center()))
        << menu.x() << "," << menu.y();
    const QString f = WindowKeys::filtroKeys().toString();
    const QString h = WindowKeys::htmlKeys().toString();
    const QString e = WindowKeys::excelKeys().toString();
    EXPECT_TRUE(texts.contains(u"Filtro… [%1]"_s.arg(f))) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.contains(u"Exportar a HTML… [%1]"_s.arg(h)));
    EXPECT_TRUE(texts.contains(u"Exportar a Excel… [%1]"_s.arg(e)));
    // No filter applied: "Quitar filtro" is there but does nothing yet.
    EXPECT_TRUE(texts.contains(u"Quitar filtro\tAlt+Q (inactiva)"_s));
    EXPECT_EQ(g.Row(), 8);

    // Ctrl+Tab leaves the grid; Tab then walks the window: the sort selector, the toolbar's
    // buttons and back into the grid.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), &g);
    QStringList walked;
    for (int i = 0; i < 8 && QApplication::focusWidget() != &g; ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        walked << QApplication::focusWidget()->accessibleName();
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_TRUE(walked.contains(u"Exportar a Excel"_s)) << walked.join(u" | "_s).toStdString();
    EXPECT_EQ(g.Row(), 8);
    // Alt+O, the sort selector's access key.
    press(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->Combo1);
}

TEST_F(KeyboardAccess, TheFilterViewWorksAsADialogAndTheGridComesBackOnTheOperatorsCell) {
    open();
    FlexGrid& g = grid();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    FilterView& f = *w->FrmFiltro;
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f.cboField);

    // One access key for each control of the view.
    QStringList letters;
    for (QWidget* c : f.findChildren<QWidget*>()) {
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
        const qsizetype amp = text.indexOf(u'&');
        if (amp >= 0 && amp + 1 < text.size()) letters << text.mid(amp + 1, 1).toUpper();
    }
    for (const QString& l : letters)
        EXPECT_EQ(letters.count(l), 1) << "Alt+" << l.toStdString();
    EXPECT_GE(letters.size(), 11);

    // The labels lead to their boxes.
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.cboOperator);
    press(Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.cboValue);
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.txtCriteria);
    // Tab and Shift+Tab leave the statement box, which keeps its text.
    keys(f.txtCriteria, u"id > 10"_s);
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), f.txtCriteria);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.txtCriteria);
    EXPECT_EQ(f.txtCriteria->toPlainText(), u"id > 10"_s);

    // Esc cancels: the grid is back with the focus on the operator's cell.
    press(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);

    // Enter in a box presses "Aceptar"; Alt+N reaches the field's box.
    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.txtCriteria->toPlainText(), u"id > 10"_s);
    press(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.cboField);
    press(Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(QApplication::focusWidget(), &g);
    // The menu offers "Quitar filtro" now, and Alt+Q brings the whole table back.
    const QStringList texts = menuOpenedBy([&] { press(Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_TRUE(texts.contains(u"Quitar filtro\tAlt+Q"_s)) << texts.join(u" | "_s).toStdString();
    press(Qt::Key_Q, Qt::AltModifier);
    // An access key presses its button as a click does, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return g.Rows() == 13; }));
    EXPECT_EQ(QApplication::focusWidget(), &g);

    // Ctrl+Enter applies from the statement box, where Enter begins a line.
    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_S, Qt::AltModifier);
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Return);
    keys(f.txtCriteria, u"And id < 12"_s);
    EXPECT_TRUE(f.isVisible());
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(g.Rows(), 2);
}

TEST_F(KeyboardAccess, ExportsByTheirKeysLeaveTheOperatorOnTheirCell) {
    ScriptedPrompts prompts;
    const ExportNames::Opener previous =
        ExportNames::setOpener([](const QString&, const std::function<void()>&) {});
    struct Restore {
        ExportNames::Opener previous;
        ~Restore() { ExportNames::setOpener(previous); }
    } restore{previous};
    open();
    FlexGrid& g = grid();
    for (int i = 0; i < 9; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    const QString page = programDir.filePath(u"lista.htm"_s);
    prompts.save(page);
    press(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_EQ(g.Row(), 10);
    EXPECT_EQ(g.Col(), 2);
    const QRect cell = g.visualRect(g.model()->index(9, 2));
    EXPECT_TRUE(g.viewport()->rect().intersects(cell));
    EXPECT_EQ(QApplication::focusWidget(), &g);

    const QString book = programDir.filePath(u"lista.xlsx"_s);
    prompts.save(book);
    press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(book));
    EXPECT_EQ(g.Row(), 10);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_TRUE(prompts.exhausted());
}

TEST_F(KeyboardAccess, DeleteFromTheKeyboardLeavesTheCurrentCellOnTheNextRowInSight) {
    ScriptedPrompts prompts;
    open();
    FlexGrid& g = grid();
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Right);
    ASSERT_EQ(g.TextMatrix(g.Row(), 1), u"Inés"_s);
    prompts.message(Prompt::Ok);
    press(Qt::Key_Delete);
    EXPECT_EQ(stored(u"SELECT COUNT(*) FROM MA_contactos WHERE id = 11"_s), u"0"_s);
    EXPECT_EQ(g.TextMatrix(g.Row(), 1), u"Juan"_s);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_TRUE(g.viewport()->rect().intersects(g.visualRect(g.model()->index(g.Row() - 1, 1))));
    EXPECT_EQ(QApplication::focusWidget(), &g);
}

TEST_F(KeyboardAccess, TabInTheEditorAcceptsTheCellAndGoesOnToTheNext) {
    open();
    FlexGrid& g = grid();
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_F2);
    ASSERT_TRUE(w->TxtEdit->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), w->TxtEdit);
    w->TxtEdit->selectAll();
    keys(w->TxtEdit, u"Berta"_s);
    press(Qt::Key_Tab);
    EXPECT_FALSE(w->TxtEdit->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_EQ(g.TextMatrix(2, 1), u"Berta"_s);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 2);
    // Back with Shift+Tab, and down: the row is written as the operator leaves it.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(g.Col(), 1);
    press(Qt::Key_Down);
    EXPECT_EQ(stored(u"SELECT nombre FROM MA_contactos WHERE id = 2"_s), u"Berta"_s);
}

TEST_F(KeyboardAccess, AssistiveTechnologyFindsTheCurrentCellWithItsColumnAndState) {
    open();
    FlexGrid& g = grid();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&g);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->text(QAccessible::Name), u"Contactos"_s);

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    QCoreApplication::processEvents();
    QAccessibleInterface* cell = focusedCell();
    ASSERT_NE(cell, nullptr);
    QAccessibleTableCellInterface* at = cell->tableCellInterface();
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->rowIndex(), 2);
    EXPECT_EQ(at->columnIndex(), 1);
    ASSERT_EQ(at->columnHeaderCells().size(), 1);
    EXPECT_EQ(at->columnHeaderCells().front()->text(QAccessible::Name), u"nombre"_s);
    EXPECT_EQ(cell->text(QAccessible::Name), u"Carla"_s);
    EXPECT_EQ(cell->text(QAccessible::Description), QString());

    // An edit not yet written: the row's cells say so; once written, no more.
    press(Qt::Key_F2);
    press(Qt::Key_End);
    keys(w->TxtEdit, u"x"_s);
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    cell = focusedCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), u"Carlax"_s);
    EXPECT_EQ(cell->text(QAccessible::Description), u"sin grabar"_s);
    press(Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(focusedCell()->text(QAccessible::Description), u"sin grabar"_s);
    press(Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(focusedCell()->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(focusedCell()->text(QAccessible::Description), QString());

    // Coming back into the grid finds the current cell, not the first one.
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_NE(QApplication::focusWidget(), &g);
    g.setFocus(Qt::TabFocusReason);
    cell = focusedCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 2);
}

TEST_F(KeyboardAccess, EveryControlIsNamedAndMessagesInPlaceAreTold) {
    open();
    // The sort selector is read with its label, which leads to it.
    EXPECT_EQ(w->Label2->buddy(), w->Combo1);
    QAccessibleInterface* sort = QAccessible::queryAccessibleInterface(w->Combo1);
    bool labelled = false;
    for (const auto& [other, relation] : sort->relations(QAccessible::Label))
        labelled = labelled || other->object() == w->Label2;
    EXPECT_TRUE(labelled);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w->TxtEdit)->text(QAccessible::Name),
              u"Editor de la celda"_s);
    for (QToolButton* b : w->Toolbar2->findChildren<QToolButton*>()) {
        if (b->defaultAction()) {
            EXPECT_FALSE(b->accessibleName().isEmpty())
                << b->defaultAction()->objectName().toStdString();
        }
    }
    FilterView& f = *w->FrmFiltro;
    EXPECT_EQ(f.lblValue->buddy(), f.cboValue);
    EXPECT_EQ(f.lblFieldName->buddy(), f.cboField);
    EXPECT_EQ(f.lblOperator->buddy(), f.cboOperator);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.txtCriteria)->text(QAccessible::Name),
              u"Sentencia SQL"_s);
    EXPECT_FALSE(
        QAccessible::queryAccessibleInterface(f.lstFields)->text(QAccessible::Name).isEmpty());

    // The find bar: its close button named, and "not found" told on the box being typed in.
    press(Qt::Key_F, Qt::ControlModifier);
    auto* bar = w->findChild<FindBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar->cerrar)->text(QAccessible::Name),
              u"Cerrar la búsqueda"_s);
    keys(bar->texto, u"zzzz"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->estado->text() == u"No se encontró el texto."_s; }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar->texto)->text(QAccessible::Description),
              u"No se encontró el texto."_s);
    bar->texto->clear();
    keys(bar->texto, u"Hugo"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().Row() == 10; }));
    EXPECT_NE(QAccessible::queryAccessibleInterface(bar->texto)->text(QAccessible::Description),
              u"No se encontró el texto."_s);
}

TEST_F(KeyboardAccess, TheToolbarsIconsAreDrawnSharpAtEveryScale) {
    open();
    for (QAction* a : w->Toolbar2->actions()) {
        const QIcon icon = a->icon();
        ASSERT_FALSE(icon.isNull()) << a->objectName().toStdString();
        // Drawn at the size asked, not scaled from one small picture.
        for (const int side : {16, 24, 32, 48}) {
            const QPixmap p = icon.pixmap(QSize(side, side));
            EXPECT_EQ(p.width(), side) << a->objectName().toStdString();
        }
        const QImage big = icon.pixmap(QSize(48, 48)).toImage();
        int opaque = 0;
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                opaque += qAlpha(big.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(opaque, 48 * 48 / 4) << a->objectName().toStdString();
    }
}

} // namespace
