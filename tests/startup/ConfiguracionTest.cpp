// The configuration table: one key at a time and the settings loaded at start-up.
#include "data/DB_Dll.h"
#include "startup/ModGlobal.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace ModGlobal;

// Gives each test a fresh TestDatabase with an empty configuration table and two users: ana with a
// NULL UNegocio and luis with a five-character one. SetUp clears the globals and opens the shared
// connection on this database; TearDown clears the globals again, so no test sees another test's
// state.
struct Configuration : ::testing::Test {
    TestDatabase db{QStringLiteral(
        "CREATE TABLE ta_configuracion (CLAVE varchar(60), VALOR varchar(255), valoraux "
        "varchar(255));"
        "CREATE TABLE ta_usuarios (nombre varchar(30), Administrador int, UNegocio varchar(4));"
        "INSERT INTO ta_usuarios VALUES ('ana', 0, NULL), ('luis', 0, '12345');")};
    void SetUp() override {
        resetForTests();
        gDB().OpenServerADODB(false, 3, db.connectionString(), false);
        ASSERT_TRUE(gDB().gOpenFlag);
    }
    void TearDown() override { resetForTests(); }
    // The value is pasted into the SQL as it stands, so callers pass it already quoted, or NULL.
    // valoraux always becomes "aux de " followed by the key.
    void set(const QString& key, const QString& value) {
        db.exec(QStringLiteral("INSERT INTO ta_configuracion VALUES ('%1', %2, 'aux de %1')")
                    .arg(key, value));
    }
};

TEST_F(Configuration, LeerConfiguracionReadsOneKey) {
    set(QStringLiteral("Clave1"), QStringLiteral("'valor'"));
    set(QStringLiteral("Nula"), QStringLiteral("NULL"));
    set(QStringLiteral("[FECHA DESDE]"), QStringLiteral("'01/01/2026'"));
    QString aux = QStringLiteral("x");
    // Spaces around the key are dropped before the lookup, and the valoraux column comes back
    // through aux. The read also records the table name in upper case in gTablaConfiguracion.
    EXPECT_EQ(LeerConfiguracion(QStringLiteral(" Clave1 "), aux), QStringLiteral("valor"));
    EXPECT_EQ(aux, QStringLiteral("aux de Clave1"));
    EXPECT_EQ(run().gTablaConfiguracion, QStringLiteral("TA_CONFIGURACION"));
    // A NULL value gives an empty string, while a missing key gives a single space and clears aux,
    // so callers can tell the two cases apart.
    EXPECT_EQ(LeerConfiguracion(QStringLiteral("Nula"), aux), QString());
    EXPECT_EQ(LeerConfiguracion(QStringLiteral("Falta"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    // Sent in upper case, so it finds the row stored in upper case.
    EXPECT_EQ(LeerConfiguracion(QStringLiteral("[fecha desde]"), aux),
              QStringLiteral("01/01/2026"));
}

TEST_F(Configuration, ATableThatCannotBeReadIsToldOnceAndTheDefaultsApply) {
    set(QStringLiteral("ModuloOrdenDeTrabajo"), QStringLiteral("'NO'"));
    set(QStringLiteral("CFondo"), QStringLiteral("'255'"));
    db.exec(QStringLiteral("ALTER TABLE ta_configuracion RENAME TO ta_configuracion_vieja"));
    ScriptedPrompts operatorAnswers;
    // "Reintentar" reads again; "Omitir" gives the table up.
    operatorAnswers.reportError(Prompt::Retry).reportError(Prompt::Ignore);
    run().gUsuarioLogeado = QStringLiteral("luis");
    CargarConfiguracion(QStringLiteral("/opt/app/"));
    const auto shown = operatorAnswers.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Cfg"));
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral(
        "No se puede leer la configuración de la instalación (tabla ta_configuracion): el "
        "programa sigue con los valores predeterminados")))
        << shown[0].text.toStdString();
    // The reason follows, as the database gave it.
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("no such table")))
        << shown[0].text.toStdString();
    // Every key read as missing: the values of an installation without them.
    const Configuracion& s = run().settings;
    // The rows stored before the rename are not applied: ModuloOrdenDeTrabajo stays true although
    // "NO" was stored, and the background colour is 0xFFFF00 rather than 255.
    EXPECT_TRUE(s.ModuloOrdenDeTrabajo);
    EXPECT_EQ(run().gColorFondo, 0xFFFF00);
    EXPECT_EQ(s.CantidadDecimales, QStringLiteral(" "));
    EXPECT_EQ(s.PERIODO, 0);
    EXPECT_EQ(run().gUNegocio, QStringLiteral("1234")); // the users table was read as ever
    QString aux = QStringLiteral("x");
    // A later single read still finds nothing and gives the missing-key result, a single space
    // with aux cleared.
    EXPECT_EQ(LeerConfiguracion(QStringLiteral("CFondo"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
}

TEST_F(Configuration, CargarConfiguracionAppliesEachRule) {
    set(QStringLiteral("MostrarStockenConsultas"), QStringLiteral("'si'"));
    set(QStringLiteral("UsaConsultaLike"), QStringLiteral("'SI '"));    // not trimmed: no
    set(QStringLiteral("VALIDACODIGOBARRA"), QStringLiteral("' SI '")); // trimmed: yes
    set(QStringLiteral("TituloClientes"), QStringLiteral("'  Clientes  '"));
    set(QStringLiteral("ModuloOrdenDeTrabajo"), QStringLiteral("''"));
    set(QStringLiteral("MADERERA"), QStringLiteral("' '"));
    set(QStringLiteral("V_ModificaCPrecio"), QStringLiteral("'no'"));
    set(QStringLiteral("C_ModificaCPrecio"), QStringLiteral("'x'"));
    set(QStringLiteral("PERIODO"), QStringLiteral("'2,5'"));
    set(QStringLiteral("CLetra"), QStringLiteral("'255'"));
    set(QStringLiteral("MaxDto"), QStringLiteral("' 12,75 '"));
    run().gUsuarioLogeado = QStringLiteral("ana");
    CargarConfiguracion(QStringLiteral("/opt/app/"));
    const Configuracion& s = run().settings;
    // "si" in lower case counts as yes.
    EXPECT_TRUE(s.MostrarStockenConsultas);
    EXPECT_FALSE(s.UsaConsultaLike);
    EXPECT_TRUE(s.VALIDACODIGOBARRA);
    EXPECT_EQ(s.TituloClientes, QStringLiteral("Clientes"));
    EXPECT_EQ(s.TituloProveedores, QString());           // missing: " " trimmed
    EXPECT_EQ(s.CantidadDecimales, QStringLiteral(" ")); // missing, not trimmed
    // An empty value leaves ModuloOrdenDeTrabajo true, while a single space makes MADERERA false.
    // For the price flags, "no" makes V_ModificaCPrecio false but "x" makes C_ModificaCPrecio
    // true.
    EXPECT_TRUE(s.ModuloOrdenDeTrabajo);
    EXPECT_FALSE(s.MADERERA);
    EXPECT_FALSE(s.V_ModificaCPrecio);
    EXPECT_TRUE(s.C_ModificaCPrecio);
    // "2,5" is read with the comma as the decimal mark and gives 2.
    EXPECT_EQ(s.PERIODO, 2);
    // MaxDto holds a number scaled by 10000: " 12,75 " is trimmed, read as 12.75 and stored as
    // 127500.
    EXPECT_EQ(s.MaxDto.scaled, 127500);
    EXPECT_EQ(run().gColorLetra, 255);
    EXPECT_EQ(run().gColorFondo, 0xFFFF00); // missing "CFondo"
    // The path is the folder passed in, with its trailing '/', followed by PZDOCTareas.qln.
    EXPECT_EQ(run().gRutaDocTareas, QStringLiteral("/opt/app/PZDOCTareas.qln"));
    // For ana, whose UNegocio is NULL, the value becomes "   1": four characters with the 1 at the
    // right.
    EXPECT_EQ(run().gUNegocio, QStringLiteral("   1")); // an empty UNegocio
    run().gUsuarioLogeado = QStringLiteral("luis");
    set(QStringLiteral("CFondo"), QStringLiteral("'16777215'"));
    set(QStringLiteral("ModuloOrdenDeTrabajo2"), QStringLiteral("'NO'"));
    // The second call reads the table again with luis logged in, so the new CFondo row now
    // applies.
    CargarConfiguracion(QStringLiteral("/opt/app/"));
    // luis's "12345" keeps its first four characters.
    EXPECT_EQ(run().gUNegocio, QStringLiteral("1234")); // fitted to four characters
    EXPECT_EQ(run().gColorFondo, 0xFFFFFF);
}

} // namespace
