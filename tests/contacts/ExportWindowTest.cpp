// The export buttons of the window: which records the workbook holds, the names of the written
// files, and what the operator is told when an export leaves no new file or cannot be opened.
#include "ContactsWindowFixture.h"
#include "contacts/export/ExportNames.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Rows 13 to `last` added to the small table, each with a money value with cents.
QString withRows(int last) {
    return contactsSchema() +
           u"WITH RECURSIVE n(i) AS (SELECT 13 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
           "INSERT INTO MA_contactos (id, nombre, Saldo) SELECT i, 'Fila ' || i, i * 1.25 FROM n;"_s
               .arg(last);
}

// What a Python script that reads the workbook with openpyxl prints ("" when it fails).
QByteArray readWithPython(const QString& script, const QString& path) {
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput();
}

// The first column of every row of the workbook's sheet.
QStringList firstColumn(const QString& path) {
    return QString::fromUtf8(
               readWithPython(u"import openpyxl, sys\n"
                              "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).active\n"
                              "for r in ws.iter_rows(min_row=6):\n"
                              "    print(r[0].value)\n"_s,
                              path))
        .split(u'\n', Qt::SkipEmptyParts);
}

// Records the files the window asks the desktop to open; `refuse` makes the desktop fail.
struct Desktop {
    QStringList opened;
    bool refuse = false;
    ExportNames::Opener previous =
        ExportNames::setOpener([this](const QString& path, const std::function<void()>& failed) {
            opened << path;
            if (refuse) failed();
        });
    ~Desktop() { ExportNames::setOpener(previous); }
};

struct ExportWindow : ContactsWindow {
    QTemporaryDir out;
    Desktop desktop;
    QString file(const QString& name) const { return out.filePath(name); }
};

// Every cell of the workbook's sheet from row 6 on, as JSON rows of [kind, value] pairs read with
// openpyxl: n number, s text, d date, b boolean, "" empty.
QJsonArray sheetRows(const QString& path) {
    return QJsonDocument::fromJson(
               readWithPython(
                   u"import openpyxl, sys, json, datetime\n"
                   "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).active\n"
                   "def kind(v):\n"
                   "    if v is None: return ['', '']\n"
                   "    if isinstance(v, bool): return ['b', v]\n"
                   "    if isinstance(v, (int, float)): return ['n', v]\n"
                   "    if isinstance(v, datetime.datetime): return ['d', v.isoformat()]\n"
                   "    return ['s', v]\n"
                   "print(json.dumps([[kind(c.value) for c in r] for r in "
                   "ws.iter_rows(min_row=6, max_col=ws.max_column)]))\n"_s,
                   path))
        .array();
}

// The text the grid shows for a workbook cell, as the grid writes its kind.
QString asShown(const QJsonArray& cell) {
    const QString kind = cell[0].toString();
    if (kind == u"n"_s) return writeLocaleNumber(cell[1].toDouble());
    if (kind == u"b"_s) return cell[1].toBool() ? u"Verdadero"_s : u"Falso"_s;
    if (kind == u"d"_s) {
        const QDateTime when = QDateTime::fromString(cell[1].toString(), Qt::ISODate);
        return writeLocaleDate(when.date(), when.time());
    }
    return cell[1].toString();
}

TEST_F(ExportWindow, BothExportsHoldWhatTheGridShowsInItsOrder) {
    open(withRows(40));
    FlexGrid& g = grid();
    ScriptedPrompts operatorAnswers;
    // Edits written, a number typed with its thousands, a date, a yes/no; then a sort by name,
    // descending.
    type(3, 2, u"Calle Editada 15"_s);
    type(4, 5, u"1.234,5"_s);
    type(4, 4, u"1/2/2020"_s);
    type(4, 7, u"no"_s);
    moveAway(9);
    ASSERT_EQ(stored(u"SELECT Domicilio FROM MA_contactos WHERE id = 3"_s), u"Calle Editada 15"_s);
    click(1, 1);
    w->Combo1->setCurrentIndex(6);
    ASSERT_NE(g.TextMatrix(1, 0), u"1"_s);

    operatorAnswers.save(file(u"grilla.xlsx"_s)).save(file(u"grilla.htm"_s));
    w->Toolbar2_ButtonClick(u"Excel"_s);
    w->Toolbar2_ButtonClick(u"HTM"_s);
    EXPECT_TRUE(operatorAnswers.exhausted());
    const QJsonArray sheet = sheetRows(file(u"grilla.xlsx"_s));
    ASSERT_EQ(sheet.size(), g.Rows() - 1);
    for (int r = 1; r < g.Rows(); ++r) {
        const QJsonArray cells = sheet[r - 1].toArray();
        ASSERT_EQ(cells.size(), g.Cols()) << r;
        for (int c = 0; c < g.Cols(); ++c)
            EXPECT_EQ(asShown(cells[c].toArray()), g.TextMatrix(r, c)) << r << "," << c;
    }
    // The edited cells kept their kinds.
    const int four = [&] {
        for (int r = 1; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 0) == u"4"_s) return r;
        return 0;
    }();
    ASSERT_GT(four, 0);
    const QJsonArray row4 = sheet[four - 1].toArray();
    EXPECT_EQ(row4[5].toArray()[0].toString(), u"n"_s);
    EXPECT_EQ(row4[5].toArray()[1].toDouble(), 1234.5);
    EXPECT_EQ(row4[4].toArray()[0].toString(), u"d"_s);
    EXPECT_EQ(row4[7].toArray()[0].toString(), u"b"_s);
    // The page: the same rows in the same order.
    QFile page(file(u"grilla.htm"_s));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromLatin1(page.readAll());
    qsizetype at = 0;
    for (int r = 1; r < g.Rows(); ++r) {
        at = html.indexOf(u"<TR> <TD>"_s + g.TextMatrix(r, 0) + u"<TD>"_s, at);
        ASSERT_GE(at, 0) << "row " << r << " out of order";
    }
}

TEST_F(ExportWindow, ANameCompletedWithItsExtensionIsAskedAboutBeforeItIsReplaced) {
    open();
    const QString old = file(u"lista.xlsx"_s);
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    ScriptedPrompts operatorAnswers;
    // "lista" becomes lista.xlsx, which exists: "No" keeps it and brings the dialog back.
    operatorAnswers.save(file(u"lista"_s)).message(Prompt::No).save(file(u"otra"_s));
    w->Toolbar2_ButtonClick(u"Excel"_s);
    auto asked = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, u"Guardar como"_s);
    EXPECT_EQ(asked[0].text, u"El archivo %1 ya existe.\n¿Desea reemplazarlo?"_s.arg(
                                 QDir::toNativeSeparators(old)));
    EXPECT_EQ(operatorAnswers.recordsOf(ScriptedPrompts::Kind::Save).size(), 2u);
    EXPECT_EQ(desktop.opened, QStringList{file(u"otra.xlsx"_s)});
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "anterior");
    kept.close();
    // "Sí" replaces it; a name typed whole is the dialog's own to ask about.
    operatorAnswers.save(file(u"lista"_s)).message(Prompt::Yes).save(old);
    w->Toolbar2_ButtonClick(u"Excel"_s);
    w->Toolbar2_ButtonClick(u"Excel"_s);
    EXPECT_EQ(operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message).size(), 2u);
    EXPECT_EQ(firstColumn(old).size(), 12);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

TEST_F(ExportWindow, AfterAnInsertTheWorkbookHoldsEveryRecordWhereTheGridShowsIt) {
    open(withRows(400));
    FlexGrid& g = grid();
    click(5, 1);
    QTest::keyClick(&g, Qt::Key_Insert);
    type(5, 1, u"Nuevo"_s);
    moveAway(8);
    ASSERT_EQ(stored(u"SELECT count(*) FROM MA_contactos"_s), u"401"_s);
    ASSERT_FALSE(w->state.gRegistroNuevo);

    ScriptedPrompts operatorAnswers;
    // A name typed with ".xls" is written under the extension of the workbook's format.
    operatorAnswers.save(file(u"lista.xls"_s));
    w->Toolbar2_ButtonClick(u"Excel"_s);
    EXPECT_FALSE(QFile::exists(file(u"lista.xls"_s)));
    ASSERT_EQ(desktop.opened, QStringList{file(u"lista.xlsx"_s)});
    const QStringList ids = firstColumn(file(u"lista.xlsx"_s));
    ASSERT_EQ(ids.size(), 401);
    EXPECT_EQ(ids.front(), u"1"_s);
    EXPECT_EQ(ids[4], u"401"_s); // the new record, where it was inserted
    EXPECT_EQ(ids[5], u"5"_s);
    EXPECT_EQ(ids.back(), u"400"_s);
}

TEST_F(ExportWindow, TheOperatorIsToldWhenAnExportLeavesNoNewFileOrCannotBeOpened) {
    open(withRows(5200));
    ScriptedPrompts operatorAnswers;
    const QString old = file(u"lista.xlsx"_s);
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }

    // Cancelled in its progress dialog: the earlier file is kept, and is not opened.
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                progress && progress->isVisible())
                progress->cancel();
        }
    });
    canceller.start(1);
    operatorAnswers.save(old).message(Prompt::Ok);
    w->Toolbar2_ButtonClick(u"Excel"_s);
    canceller.stop();
    auto told = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, u"Se canceló la exportación. Se conservó el archivo anterior:\n"_s +
                                QDir::toNativeSeparators(old));
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "anterior");
    EXPECT_TRUE(desktop.opened.isEmpty());

    // A folder that cannot be written: the first line says the export failed.
    operatorAnswers.save(file(u"no existe/lista"_s)).message(Prompt::Ok);
    w->Toolbar2_ButtonClick(u"Excel"_s);
    told = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].text.startsWith(u"No se pudo completar la exportación.\nNo se puede "
                                        "escribir el archivo"_s))
        << told[1].text.toStdString();
    EXPECT_TRUE(told[1].text.endsWith(u"No se escribió ningún archivo."_s));
    EXPECT_TRUE(desktop.opened.isEmpty());

    // Written, but the desktop cannot open it: the operator learns where it lies.
    desktop.refuse = true;
    const QString page = file(u"mis datos.htm"_s);
    operatorAnswers.save(page).message(Prompt::Ok);
    w->Toolbar2_ButtonClick(u"HTM"_s);
    told = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].text, ExportNames::notOpenedText(page));
    EXPECT_TRUE(told[2].text.endsWith(u"\n\n"_s + QDir::toNativeSeparators(page)));
    EXPECT_EQ(desktop.opened, QStringList{page});

    // A table without records writes no workbook and opens nothing.
    desktop.refuse = false;
    desktop.opened.clear();
    w->Toolbar2_ButtonClick(u"Filtro"_s);
    w->FrmFiltro->txtCriteria->setPlainText(u"id < 0"_s);
    operatorAnswers.message(Prompt::Ok); // "Ninguna fila cumple el filtro."
    w->FrmFiltro->cmdOK->click();
    w->FrmFiltro->cmdCancel->click();
    ASSERT_EQ(grid().Rows(), 2); // the header and the blank row
    operatorAnswers.save(file(u"vacio"_s)).message(Prompt::Ok);
    w->Toolbar2_ButtonClick(u"Excel"_s);
    told = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(told.size(), 5u);
    EXPECT_EQ(told[4].text, u"La tabla no tiene registros para exportar. No se escribió ningún "
                            "archivo."_s);
    EXPECT_FALSE(QFile::exists(file(u"vacio.xlsx"_s)));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

} // namespace
