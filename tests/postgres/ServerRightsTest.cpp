// The restriction of operators who are no administrators, kept by the server's own rights as the
// demo grants them: a hand-typed filter that names a restricted table reads nothing and says so,
// while the program's own roads (the grid, its filter, a write, the synonyms) still work.
#include "ContactsOnServer.h"
#include "data/ado/AdoTypes.h"
#include "support/QtPrinters.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

struct ServerRights : ContactsWindow {
    static inline const QString database = QStringLiteral("derechos");
    static void SetUpTestSuite() {
        postgres().createDatabase(database, PostgresServer::demoScript(),
                                  PostgresServer::OperatorRights::AsTheScriptGrants);
    }
    void startAs(const QString& user) {
        w.reset();
        ModGlobal::resetForTests();
        ModGlobal::setProgramFolder(programDir.path());
        ModGlobal::setCommandLine(postgres().parameterString(database, user));
        showWindow();
    }
    QString onServer(const QString& sql) { return postgres().psql(database, sql); }
    // The rows a statement opened through the suite's road (AbrirRecordset) reads.
    long rowsThroughTheSuite(QString sql) {
        ado::Recordset rs;
        ModGlobal::gDB().AbrirRecordset(sql, rs, {}, ado::adOpenStatic);
        return rs.State() == ado::adStateOpen ? rs.RecordCount() : -1;
    }
};

TEST_F(ServerRights, AnOperatorsFilterOnARestrictedTableReadsNothingAndTheProgramsRoadsWork) {
    startAs(QStringLiteral("operador"));
    ASSERT_FALSE(ModGlobal::gDB().gEsAdmin);
    FlexGrid& g = grid();
    ASSERT_EQ(g.Rows(), 321);

    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Ok);
    w->Toolbar2_ButtonClick(QStringLiteral("Filtro"));
    FilterView& f = *w->FrmFiltro;
    f.txtCriteria->setPlainText(
        QStringLiteral("ma_contactos.id IN (SELECT 5 FROM MA_CUENTAS WHERE RESERVADA = 1)"));
    f.cmdOK->click();
    const auto boxes = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("No tiene permiso en la base de datos")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("ma_cuentas")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(g.Rows(), 321); // the grid kept what it had; nothing was read

    // The filter on the contacts themselves.
    f.txtCriteria->setPlainText(QStringLiteral("ma_contactos.id = 5"));
    f.cmdOK->click();
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("Patricio O'Connor"));

    // A write of the operator's.
    type(1, 3, QStringLiteral("Río Cuarto"));
    click(1, 1);
    w->Toolbar2_ButtonClick(QStringLiteral("Filtro"));
    f.txtCriteria->setPlainText(QStringLiteral("ma_contactos.id < 3"));
    f.cmdOK->click();
    EXPECT_EQ(onServer(QStringLiteral("SELECT localidad FROM ma_contactos WHERE id = 5")),
              QStringLiteral("Río Cuarto"));

    // The suite's road rewrites the restricted tables to their synonyms, which the operator
    // reads: the reserved rows stay out.
    EXPECT_EQ(rowsThroughTheSuite(QStringLiteral("SELECT * FROM MA_CUENTAS ORDER BY CODIGO")), 4);
    EXPECT_EQ(ModGlobal::gDB().DatosTabla(QStringLiteral("V_TA_CAJAS"), QStringLiteral("1"),
                                          QStringLiteral("DESCRIPCION"), QStringLiteral("IDCAJA"),
                                          3),
              QStringLiteral("Caja mostrador"));
    // A change the server refuses is shown, never passed over as done.
    ScriptedPrompts refused;
    refused.message(Prompt::Ok);
    QString change = QStringLiteral("DELETE FROM MA_CUENTAS WHERE RESERVADA = 1");
    ModGlobal::gDB().EjecutaConsultaSQL(change);
    const auto shown = refused.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM ma_cuentas")), QStringLiteral("6"));
}

TEST_F(ServerRights, AUserWithoutRightsHearsOfEachTableOnceAndTheWindowOpens) {
    // A login the installation gave no role: the server lets it read none of the suite's tables.
    onServer(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                            "'sinrol') THEN CREATE ROLE sinrol LOGIN PASSWORD '%1'; END IF; END "
                            "$$;")
                 .arg(PostgresServer::password(QStringLiteral("sinrol"))));
    ScriptedPrompts operatorAnswers;
    operatorAnswers
        .reportError(Prompt::Abort)  // the users table, for the administrator mark
        .reportError(Prompt::Ignore) // the configuration
        .message(Prompt::Ok);        // the contacts
    startAs(QStringLiteral("sinrol"));
    const auto& told = operatorAnswers.records();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].title, QStringLiteral("AbrirRecordset"));
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("ta_usuarios"))) << told[0].text.toStdString();
    EXPECT_EQ(told[1].title, QStringLiteral("Cfg"));
    EXPECT_TRUE(told[1].text.startsWith(
        QStringLiteral("No se puede leer la configuración de la instalación (tabla ")))
        << told[1].text.toStdString();
    EXPECT_TRUE(told[1].text.contains(QStringLiteral("valores predeterminados")));
    EXPECT_TRUE(told[1].text.contains(QStringLiteral("ta_configuracion"), Qt::CaseInsensitive));
    EXPECT_EQ(told[2].title, QStringLiteral("Aviso al operador"));
    EXPECT_TRUE(
        told[2].text.contains(QStringLiteral("No tiene permiso para leer la tabla MA_contactos.")))
        << told[2].text.toStdString();
    // No administrator, the configuration's defaults, and the window open on an empty grid.
    EXPECT_FALSE(ModGlobal::gDB().gEsAdmin);
    EXPECT_TRUE(ModGlobal::run().settings.ModuloOrdenDeTrabajo);
    EXPECT_EQ(ModGlobal::run().gColorFondo, 0xFFFF00);
    EXPECT_EQ(ModGlobal::run().gUNegocio, QStringLiteral("   1"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_LE(grid().Rows(), 2); // the header and the empty row of a grid with nothing read

    // Later reads: a refusal already answered is not asked again; a retry is asked again.
    ScriptedPrompts later;
    later.reportError(Prompt::Retry).reportError(Prompt::Ignore);
    EXPECT_EQ(rowsThroughTheSuite(QStringLiteral("SELECT nombre FROM ta_usuarios")), -1);
    EXPECT_EQ(rowsThroughTheSuite(QStringLiteral("SELECT clave FROM ta_configuracion")), -1);
    EXPECT_EQ(rowsThroughTheSuite(QStringLiteral("SELECT clave FROM ta_configuracion")), -1);
    EXPECT_EQ(later.records().size(), 2u);
}

TEST_F(ServerRights, AnAdministratorReadsTheBaseTables) {
    startAs(QStringLiteral("admin"));
    ASSERT_TRUE(ModGlobal::gDB().gEsAdmin);
    EXPECT_EQ(rowsThroughTheSuite(QStringLiteral("SELECT * FROM MA_CUENTAS ORDER BY CODIGO")), 6);
    // The operator's role holds no right on them, which the server says in its catalog.
    EXPECT_EQ(
        onServer(QStringLiteral("SELECT has_table_privilege('operador', 'ma_cuentas', 'SELECT'), "
                                "has_table_privilege('operador', 'ss_ma_cuentas', 'SELECT'), "
                                "has_table_privilege('operador', 'ta_usuarios', 'UPDATE')")),
        QStringLiteral("f|t|f"));
}

} // namespace
