// The tree lookup's benchmark: how long a tree of many codes takes from the window's showing to
// its first paint, and how long a search (F5) and "Nueva Busqueda" take on it.
//   lookup_tree_bench [--codes "26000 100000"] [--runs 3] [--data DIR]
// The goal: 100,000 codes on screen within 2 s.
#include "BenchRun.h"
#include "data/DB_Dll.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "startup/ModGlobal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace BenchRun;

namespace {

// Families of two digits, each with 40 subfamilies of 49 groups (2,001 codes a family), parents
// before their children, as a family table is read in code order. One table per size, all in
// one database file, made when missing.
QString table(const QString& file, long codes) {
    const long familias = std::clamp((codes + 1000) / 2001, 1L, 90L);
    const QString name = u"FAMILIAS_%1"_s.arg(familias);
    const QByteArray known =
        run(u"sqlite3"_s, {file, u"SELECT name FROM sqlite_master WHERE name = '%1'"_s.arg(name)})
            .output.trimmed();
    if (!known.isEmpty()) return name;
    std::fprintf(stderr, "making %s in %s\n", qPrintable(name), qPrintable(file));
    const QString sql =
        u"CREATE TABLE %1 (n INTEGER PRIMARY KEY, IDFAMILIA varchar(10), DESCRIPCION varchar(60));"
        "WITH RECURSIVE i(x) AS (SELECT 10 UNION ALL SELECT x + 1 FROM i WHERE x < %2),"
        " j(y) AS (SELECT 10 UNION ALL SELECT y + 1 FROM j WHERE y < 49),"
        " k(z) AS (SELECT 10 UNION ALL SELECT z + 1 FROM k WHERE z < 58),"
        " c(codigo) AS (SELECT CAST(x AS TEXT) FROM i UNION ALL SELECT x || y FROM i, j"
        "               UNION ALL SELECT x || y || z FROM i, j, k)"
        " INSERT INTO %1 (IDFAMILIA, DESCRIPCION)"
        " SELECT codigo, 'Familia ' || codigo FROM c ORDER BY codigo;"_s.arg(name)
            .arg(9 + familias);
    run(u"sqlite3"_s, {file, sql});
    return name;
}

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at > 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const QStringList sizes =
        option(u"--codes"_s, u"26000 100000"_s).split(u' ', Qt::SkipEmptyParts);
    const int runs = option(u"--runs"_s, u"3"_s).toInt();
    const QString dataDir = option(u"--data"_s, QDir::tempPath());
    QDir().mkpath(dataDir);

    std::printf("%10s %10s %14s %12s %16s\n", "codes", "nodes", "on screen ms", "F5 ms",
                "Nueva Busqueda ms");
    const QString file = dataDir + u"/familias.db"_s;
    QStringList tables;
    for (const QString& size : sizes)
        tables.append(table(file, size.toLong()));
    DB_Dll& db = ModGlobal::gDB();
    db.OpenServerADODB(false, 3, u"Provider=SQLite;Data Source=%1;"_s.arg(file), false);
    if (!db.gOpenFlag) die(u"cannot open "_s + file);
    for (qsizetype s = 0; s < sizes.size(); ++s) {
        const QString& size = sizes[s];
        std::vector<double> shown, searched, restored;
        long nodes = 0;
        for (int r = 0; r < runs; ++r) {
            Lib_FrmCons3Tree tree(db);
            tree.SQL = u"SELECT IDFAMILIA, DESCRIPCION FROM %1 ORDER BY n"_s.arg(tables[s]);
            QElapsedTimer t;
            t.start();
            tree.show();
            QApplication::processEvents();
            tree.TreeV()->viewport()->repaint();
            shown.push_back(ms(t));
            nodes = long(tree.arbol().nodos().size()) - 1;

            tree.CmbSearch(0)->setEditText(u"Familia 10"_s);
            t.restart();
            QTest::keyClick(tree.CmbSearch(0), Qt::Key_F5);
            searched.push_back(ms(t));
            t.restart();
            tree.CmdNueva()->click();
            QApplication::processEvents();
            restored.push_back(ms(t));
            tree.hide();
        }
        std::printf("%10s %10ld %14.0f %12.0f %16.0f\n", qPrintable(size), nodes, median(shown),
                    median(searched), median(restored));
    }
    std::printf("goal: 100,000 codes on screen within 2,000 ms\n");
    return 0;
}
