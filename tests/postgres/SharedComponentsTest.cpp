// The suite's shared components on a PostgreSQL server: the start-up with a "PG:" server
// entry, the administrator mark, configuration values, value lookups, schema helpers and
// the lookup dialogs' statements.
#include "PostgresEnvironment.h"
#include "data/DB_Dll.h"
#include "data/login/QtLoginAsker.h"
#include "data/login/frmAcceso.h"
#include "lookup/DefaultMasks.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "startup/ModGlobal.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Shared by every test in this file. The column added in ValueLookupsAndSchemaHelpers is therefore
// dropped at its end.
const QString database = QStringLiteral("compartidos");

// SetUp makes Spanish (Argentina) the default QLocale, so locale-dependent code under test formats
// as it would there. TearDown restores the C locale so other suites are unaffected.
struct SharedComponents : ::testing::Test {
    static void SetUpTestSuite() {
        postgres().createDatabase(database, PostgresServer::demoScript());
    }
    QTemporaryDir programDir;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        ModGlobal::resetForTests();
        ModGlobal::setProgramFolder(programDir.path());
    }
    void TearDown() override {
        ModGlobal::resetForTests();
        QLocale::setDefault(QLocale::c());
    }
    // The start-up as the program runs it, on the parameter string of the given user.
    DB_Dll& start(const QString& user = QStringLiteral("admin")) {
        // The reset is repeated here because a test may call start twice, as
        // StartUpReadsTheAdministratorMarkAndTheConfiguration does for the operator. Each start
        // must then begin from a clean global state.
        ModGlobal::resetForTests();
        ModGlobal::setProgramFolder(programDir.path());
        QString connString;
        // The returned reference is to the global DB_Dll, so it stays meaningful only until the
        // next reset.
        ModGlobal::Inicializar(false, postgres().parameterString(database, user), connString);
        return ModGlobal::gDB();
    }
};

TEST_F(SharedComponents, StartUpReadsTheAdministratorMarkAndTheConfiguration) {
    DB_Dll& db = start();
    ASSERT_TRUE(db.gOpenFlag);
    // The parameter string's "PG:host:port" server entry is split into separate Server and Port
    // keys in the connection string.
    EXPECT_EQ(
        db.gConnString,
        QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=%2;Uid=admin;Pwd=%3;")
            .arg(postgres().port())
            .arg(database, PostgresServer::password()));
    // gServidor keeps the host and port together in "host:port" form.
    EXPECT_EQ(db.gServidor, QStringLiteral("127.0.0.1:%1").arg(postgres().port()));
    EXPECT_TRUE(db.gEsAdmin);
    QString aux;
    EXPECT_EQ(ModGlobal::LeerConfiguracion(QStringLiteral("PERIODO"), aux), QStringLiteral("2026"));
    // A missing key reads back as a single space, not an empty string.
    EXPECT_EQ(ModGlobal::LeerConfiguracion(QStringLiteral("NoHay"), aux), QStringLiteral(" "));
    // The default masks were written on the first start.
    EXPECT_TRUE(
        QFileInfo::exists(QDir(programDir.path()).filePath(QStringLiteral("consultas.qln"))));

    // An operator who is no administrator: the mark says so.
    EXPECT_FALSE(start(QStringLiteral("operador")).gEsAdmin);
}

TEST_F(SharedComponents, TheLoginDialogConnectsToAServerWithItsPort) {
    ScriptedPrompts operatorAnswers;
    operatorAnswers.dialog([](QDialog& d) {
        auto& form = dynamic_cast<frmAcceso&>(d);
        form.TxtServidor->setText(QStringLiteral("127.0.0.1:%1").arg(postgres().port()));
        form.TxtDbName->setText(database);
        form.TxtUserId->setText(QStringLiteral("admin"));
        form.TxtUserPassword->setText(PostgresServer::password());
        // Index 3 is confirmed as PostgreSQL by the check on the next line.
        form.CboPlataformaDB->setCurrentIndex(3);
        EXPECT_EQ(form.CboPlataformaDB->currentText(), QStringLiteral("PostgreSQL"));
        QTest::mouseClick(form.bcAceptar, Qt::LeftButton);
    });
    DB_Dll dll;
    QtLoginAsker loginDialog;
    dll.setLoginAsker(&loginDialog);
    dll.OpenServerADODB(true, 3, QString(), true);
    ASSERT_TRUE(dll.gOpenFlag);
    // gProveedor takes the platform chosen in the dialog.
    EXPECT_EQ(dll.gProveedor, QStringLiteral("PostgreSQL"));
    EXPECT_EQ(dll.gCnn().State(), ado::adStateOpen);
    EXPECT_TRUE(dll.gEsAdmin);
}

TEST_F(SharedComponents, ValueLookupsAndSchemaHelpers) {
    DB_Dll& db = start();
    ASSERT_TRUE(db.gOpenFlag);
    // The demo's highest id is 320, read through a Variant converted to double.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("MA_contactos"), QStringLiteral("id")).toDouble(),
              320.0);
    // The minimum is taken only over rows matching the condition IDRUBRO = 1, which gives 1.0.
    EXPECT_EQ(db.BuscaMinimo(QStringLiteral("MA_ARTICULOS"), QStringLiteral("PRECIO1"), {},
                             QStringLiteral("IDRUBRO = 1"))
                  .toDouble(),
              1.0);
    EXPECT_EQ(db.BuscaUltimoCodigo(QStringLiteral("V_TA_VENDEDORES"), QStringLiteral("IDVENDEDOR"),
                                   3, QString())
                  .toDouble(),
              3.0);
    // Texts (trimmed or not), numbers and dates, each in the form its type asks for.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("VT_CLIENTES"), QStringLiteral(" C002 "),
                                 QStringLiteral("CODIGO")));
    // ExisteEnTabla finds " C002 " while ExisteEnTablaST does not. Only the first one trims the
    // padded text before comparing.
    EXPECT_FALSE(db.ExisteEnTablaST(QStringLiteral("VT_CLIENTES"), QStringLiteral(" C002 "),
                                    QStringLiteral("CODIGO")));
    // The quote in the value is doubled, so the whole text is compared as one code and matches no
    // row.
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("VT_CLIENTES"), QStringLiteral("x' OR '1'='1"),
                                  QStringLiteral("CODIGO")));
    // With type argument 3 the value is compared as a number against id, and 320 exists.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("MA_contactos"), QStringLiteral("320"),
                                 QStringLiteral("id"), nullptr, 3));
    // The date text on FechaAlta (type 7), together with the extra condition id > 9, must pick the
    // same record as a plain lookup of id 10.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("MA_contactos"), QStringLiteral("03/04/2005"),
                            QStringLiteral("Nombre_y_Apellido"), QStringLiteral("FechaAlta"), 7,
                            QStringLiteral("id > 9")),
              db.DatosTabla(QStringLiteral("MA_contactos"), QStringLiteral("10"),
                            QStringLiteral("Nombre_y_Apellido"), QStringLiteral("id"), 3));
    // UNegocio comes back with its padding, "  2", not trimmed.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("ta_usuarios"), QStringLiteral("juan"),
                            QStringLiteral("UNegocio"), QStringLiteral("nombre")),
              QStringLiteral("  2"));

    // ExisteTablaDB answers for views as well as tables, as the next line's view shows.
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("MA_contactos")));
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("V_MA_ARTICULOS"))); // a view
    EXPECT_FALSE(db.ExisteTablaDB(QStringLiteral("MA_inexistente")));
    EXPECT_TRUE(
        db.ExisteCampoDB(QStringLiteral("MA_contactos"), QStringLiteral("Nombre_y_Apellido")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("MA_contactos"), QStringLiteral("Apodo")));
    // A missing column is added with the suite's own statement.
    db.VerCampoDB(QStringLiteral("MA_contactos"), QStringLiteral("Apodo"), true,
                  QStringLiteral("varchar(20)"), true, Variant(QStringLiteral("'-'")));
    // VerCampoDB added the column with its default, and existing row 1 reads "-", so the default
    // also filled rows already present.
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("MA_contactos"), QStringLiteral("Apodo")));
    EXPECT_EQ(
        postgres().psql(database, QStringLiteral("SELECT apodo FROM ma_contactos WHERE id = 1")),
        QStringLiteral("-"));
    // Dropping the column keeps the shared database as the demo built it; otherwise the earlier
    // check that Apodo is missing would fail on a rerun.
    postgres().psql(database, QStringLiteral("ALTER TABLE ma_contactos DROP COLUMN apodo"));
}

TEST_F(SharedComponents, TheLookupDialogsStatementsRunOnTheServer) {
    start();
    // gConsultas is the global lookup object, prepared by start().
    Lib_ClsCons3& c = ModGlobal::gConsultas();
    c.gUsarMascarasConsultas = true;
    ScriptedPrompts op;
    // The list lookup of articles (a view, the default mask, its default condition and TOP): the
    // search text finds its row, whose fields come back by their names.
    c.Checks = false;
    // Names the columns the lookup returns. Afterwards Valores holds two items, with Item(1) being
    // A002, and ValorDevuelto holds the description.
    CollectionRef fields = newCollection();
    fields->Add(QStringLiteral("IDARTICULO"));
    fields->Add(QStringLiteral("DESCRIPCION"));
    QString statement;
    // The callback records the statement while the dialog is open, then presses Return to choose
    // the current row.
    op.dialog([&](QDialog& d) {
        auto* f = qobject_cast<Lib_FrmCons3*>(&d);
        ASSERT_TRUE(f);
        statement = f->SentenciaOriginal();
        EXPECT_EQ(f->ListView1()->topLevelItemCount(), 9); // the suspended article is left out
        QTest::keyClick(f->ListView1(), Qt::Key_Return);
    });
    c.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"), &fields, QStringLiteral("Tuer"));
    // SentenciaOriginal keeps its TOP even though the nine rows listed came from the PostgreSQL
    // server.
    EXPECT_TRUE(statement.contains(QStringLiteral("SELECT TOP "))) << statement.toStdString();
    ASSERT_TRUE(c.Valores);
    ASSERT_EQ(c.Valores->Count(), 2);
    EXPECT_EQ(c.Valores->Item(1).toString(), QStringLiteral("A002"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("Tuerca mariposa"));

    // The tree lookup of families, by its codes.
    c.CampoDevuelto = QStringLiteral("IDFAMILIA");
    // Types "Martillos" into the first search box and accepts the tree dialog.
    op.dialog([](QDialog& d) {
        auto* t = qobject_cast<Lib_FrmCons3Tree*>(&d);
        ASSERT_TRUE(t);
        t->CmbSearch(0)->setEditText(QStringLiteral("Martillos"));
        QTest::mouseClick(t->CmdAceptar(), Qt::LeftButton);
    });
    // The statement is given directly with the last argument true. The CampoDevuelto set above
    // makes the chosen family's IDFAMILIA, "0202", the returned value.
    c.ConsultaSearch(
        QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA"),
        nullptr, {}, nullptr, nullptr, {}, true);
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("0202"));
}

} // namespace
