/*
 * Drives the lookup component Lib_ClsCons3 end to end on the demo database. Each test scripts the
 * prompts and the list or tree dialog the component opens, then checks the statement the dialog
 * was given and the outputs left on the component. The fixture writes the default masks file
 * before each test and points the shared component at it. A test that edits or damages that file
 * therefore changes what the next ConsultaSearch reads. Prompts must be queued before the call
 * that raises them, and tests then count the recorded prompts by kind.
 */
#include "lookup/Lib_ClsCons3.h"
#include "DemoLookup.h"
#include "lookup/DefaultMasks.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "lookup/MasksFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The run's component on the demo database, configured as the start-up leaves it, with the
// default masks in the program folder.
class ConsultaLookup : public DemoLookup {
protected:
    // Clearing TopConsArt makes every statement start from the row limit of 1000 that the tests
    // expect, and the masks file is rewritten for each test.
    void SetUp() override {
        DemoLookup::SetUp();
        base().exec(
            QStringLiteral("UPDATE ta_configuracion SET VALOR = '' WHERE CLAVE = 'TopConsArt'"));
        mascaras_ = QDir(carpeta()).filePath(QStringLiteral("consultas.qln"));
        GrabarMascarasDefault(mascaras_);
    }
    Lib_ClsCons3& componente() {
        // The component is the global one, so its configuration and outputs carry over from call
        // to call within a test. Each call here turns masks on and sets their path again.
        Lib_ClsCons3& c = ModGlobal::gConsultas();
        c.gUsarMascarasConsultas = true;
        c.gRutaMascaraConsultas = mascaras_;
        return c;
    }
    // Scripts the list dialog: `operar` sees it loaded; the statement it was given is kept.
    void lista(ScriptedPrompts& op, std::function<void(Lib_FrmCons3&)> operar = {}) {
        // SentenciaOriginal begins with one blank, which is dropped so the expected statements
        // read as written.
        op.dialog([this, operar](QDialog& d) {
            auto* f = qobject_cast<Lib_FrmCons3*>(&d);
            ASSERT_TRUE(f);
            sentencia_ = f->SentenciaOriginal().mid(1);
            if (operar) operar(*f);
        });
    }
    // Stores the row-limit setting as text, so values that are not numbers can be tried.
    void topConsArt(const QString& valor) {
        base().exec(
            QStringLiteral("UPDATE ta_configuracion SET VALOR = '%1' WHERE CLAVE = 'TopConsArt'")
                .arg(valor));
    }
    // Appends one record to the masks file through MasksFile, after the seven defaults.
    void agregarMascara(const QString& tabla, const QString& campos,
                        const QString& condicion = {}) {
        MascaraConsulta r;
        r.TablaMascara = tabla;
        r.CamposMascara = campos;
        r.CondicionMascara = condicion;
        MasksFile(mascaras_).agregar(r);
    }

    QString mascaras_;
    QString sentencia_;
};

// These values come from the demo configuration, read when the component is created. StkNivel1 and
// StkNivel4 keep the stored text.
TEST_F(ConsultaLookup, CreationReadsTheConfiguration) {
    Lib_ClsCons3& c = ModGlobal::gConsultas();
    EXPECT_EQ(c.MuestraStock, QStringLiteral("SI"));
    EXPECT_EQ(c.StkNivel1.toString(), QStringLiteral("32768"));
    EXPECT_EQ(c.StkNivel4.toString(), QStringLiteral("8421504"));
    EXPECT_FALSE(c.usaConsultaLike());
    ASSERT_TRUE(c.CmpsDevueltos);
    EXPECT_EQ(c.Valores->Count(), 0);
    EXPECT_EQ(c.carpetaPrograma(), carpeta());
}

TEST_F(ConsultaLookup, MaskStatementsRowLimitAndWhere) {
    ScriptedPrompts op;
    Lib_ClsCons3& c = componente();
    // Each run cancels the list. The search column and the where are passed by pointer and come
    // back as the component rewrote them.
    const auto consultar = [&](const QString& tabla, QString where = {}, QString campo = {}) {
        lista(op, [](Lib_FrmCons3& f) { QTest::mouseClick(f.CmdCancelar(), Qt::LeftButton); });
        c.ConsultaSearch(tabla, nullptr, {}, &campo, &where);
        return std::pair{campo, where};
    };
    // The articles mask lists DESCRIPCION and IDARTICULO, searches on DESCRIPCION and orders by
    // it. The statement reads VT_MA_ARTICULOS and leaves out suspended articles when the caller
    // gives no condition.
    auto [campo, where] = consultar(QStringLiteral("V_MA_ARTICULOS"));
    EXPECT_EQ(
        sentencia_,
        QStringLiteral(
            "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS WHERE SUSPENDIDO = 0 "
            "ORDER BY DESCRIPCION"));
    EXPECT_EQ(campo, QStringLiteral("DESCRIPCION"));
    EXPECT_TRUE(c.mascara().has_value());

    // The table name is matched regardless of case and of a trailing blank. The caller's condition
    // takes the place of SUSPENDIDO = 0 and comes back wrapped as " (IDRUBRO = 3) ", which is why
    // the statement shows two blanks on each side.
    std::tie(campo, where) =
        consultar(QStringLiteral("v_ma_articulos "), QStringLiteral("IDRUBRO = 3"));
    EXPECT_EQ(where, QStringLiteral(" (IDRUBRO = 3) "));
    EXPECT_EQ(
        sentencia_,
        QStringLiteral(
            "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS WHERE  (IDRUBRO = 3)  "
            "ORDER BY DESCRIPCION"));
    // For the clients the caller's condition is kept unwrapped. The caller's CODIGO replaces
    // RAZON_SOCIAL both as the order and as the returned search column.
    std::tie(campo, where) =
        consultar(QStringLiteral("VT_CLIENTES"), QStringLiteral("1"), QStringLiteral("CODIGO"));
    EXPECT_EQ(where, QStringLiteral("1"));
    EXPECT_EQ(campo, QStringLiteral("CODIGO"));
    EXPECT_EQ(sentencia_, QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM "
                                         "VT_CLIENTES WHERE 1 ORDER BY CODIGO"));
    std::tie(campo, where) =
        consultar(QStringLiteral("VT_CLIENTES"), QStringLiteral("(Dada_De_Baja = 1)"));
    EXPECT_EQ(where, QStringLiteral("(Dada_De_Baja = 1)"));
    EXPECT_TRUE(sentencia_.endsWith(
        QStringLiteral("FROM VT_CLIENTES WHERE (Dada_De_Baja = 1) ORDER BY RAZON_SOCIAL")));
    // The sellers' mask gives no condition, so no WHERE is written.
    consultar(QStringLiteral("V_TA_VENDEDORES"));
    EXPECT_EQ(
        sentencia_,
        QStringLiteral("SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES ORDER BY NOMBRE"));

    // A TopConsArt of 0, or one that is not a number, falls back to 1000; 50 becomes the limit.
    for (const auto& [valor, limite] :
         {std::pair{QStringLiteral("0"), 1000}, std::pair{QStringLiteral("muchas"), 1000},
          std::pair{QStringLiteral("50"), 50}}) {
        topConsArt(valor);
        consultar(QStringLiteral("V_TA_TECNICOS"));
        EXPECT_TRUE(sentencia_.startsWith(QStringLiteral("SELECT TOP %1 NOMBRE").arg(limite)))
            << sentencia_.toStdString();
    }
}

TEST_F(ConsultaLookup, GivenAndDefaultStatements) {
    ScriptedPrompts op;
    Lib_ClsCons3& c = componente();
    const auto cancelar = [](Lib_FrmCons3& f) {
        QTest::mouseClick(f.CmdCancelar(), Qt::LeftButton);
    };
    lista(op, cancelar);
    // A statement given instead of a table name is kept, but the view v_ma_articulos in it is read
    // from VT_MA_ARTICULOS.
    c.ConsultaSearch(QStringLiteral("select IDARTICULO from v_ma_articulos"));
    EXPECT_EQ(sentencia_, QStringLiteral("select IDARTICULO from VT_MA_ARTICULOS"));

    // A name with "select" in it is taken for a statement, even with a mask of its own; the
    // server refuses it and the window says so as it loads.
    base().exec(QStringLiteral("CREATE VIEW V_SELECTOS AS SELECT 1 AS A, 2 AS B"));
    agregarMascara(QStringLiteral("V_SELECTOS"), QStringLiteral("|A|B|"));
    lista(op, cancelar);
    op.reportError(Prompt::Abort);
    // The name is passed on as the statement itself, so the server is sent V_SELECTOS alone and
    // refuses it.
    c.ConsultaSearch(QStringLiteral("V_SELECTOS"));
    EXPECT_EQ(sentencia_, QStringLiteral("V_SELECTOS"));
    // One fault, one prompt: the steps that need the rows do not run on the closed recordset.
    const auto reportes = op.recordsOf(ScriptedPrompts::Kind::ReportError);
    ASSERT_EQ(reportes.size(), 1u);
    EXPECT_EQ(reportes[0].title, QStringLiteral("AbrirRecordset"));
    EXPECT_TRUE(op.recordsOf(ScriptedPrompts::Kind::Message).empty());

    // A table without a mask: its fields, in reverse order, sorted by the description.
    c.gUsarMascarasConsultas = false;
    QString campo = QStringLiteral("IDTECNICO");
    lista(op, cancelar);
    c.ConsultaSearch(QStringLiteral("V_MA_MANTENIMIENTOS"), nullptr, {}, &campo);
    EXPECT_EQ(
        sentencia_,
        QStringLiteral(
            "SELECT TOP 1000 DESCRIPCION,CODIGO FROM V_MA_MANTENIMIENTOS ORDER BY DESCRIPCION"));
    EXPECT_EQ(campo, QStringLiteral("DESCRIPCION"));

    // SOLO_ID has only ID besides the two FECHAHORA fields. The statement falls back to *, carries
    // no WHERE from the caller's ID = 1, and orders by the given column.
    base().exec(QStringLiteral(
        "CREATE TABLE SOLO_ID (ID int, FECHAHORA_GRABACION varchar(20), "
        "FECHAHORA_MODIFICACION varchar(20)); INSERT INTO SOLO_ID VALUES (1, 'a', 'b');"));
    campo = QStringLiteral("ID");
    QString where = QStringLiteral("ID = 1");
    lista(op, cancelar);
    c.ConsultaSearch(QStringLiteral("SOLO_ID"), nullptr, {}, &campo, &where);
    EXPECT_EQ(sentencia_, QStringLiteral("SELECT TOP 1000  *  FROM SOLO_ID ORDER BY ID"));

    // A statement given as the sixth argument is used unchanged, ahead of the table name.
    lista(op, cancelar);
    c.ConsultaSearch(QStringLiteral("SOLO_ID"), nullptr, {}, nullptr, nullptr,
                     QStringLiteral("SELECT ID FROM SOLO_ID"));
    EXPECT_EQ(sentencia_, QStringLiteral("SELECT ID FROM SOLO_ID"));
}

TEST_F(ConsultaLookup, ADamagedMasksFileIsKeptAsideReplacedAndToldOnce) {
    // The masks saved by a text editor that trims trailing blanks: every record after the
    // first one starts earlier than a record starts.
    agregarMascara(QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("|DESCRIPCION|IDFAMILIA|"));
    // Each line loses its CR and its trailing blanks, then gets CRLF back. Records shrink below
    // 1202 bytes, so the second one starts before byte 1202.
    QByteArray recortado;
    {
        QFile f(mascaras_);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (QByteArray linea : f.readAll().split('\n')) {
            if (linea.isEmpty()) continue;
            linea.chop(1);
            while (linea.endsWith(' '))
                linea.chop(1);
            recortado += linea + "\r\n";
        }
    }
    {
        QFile f(mascaras_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(recortado);
    }
    ScriptedPrompts op;
    Lib_ClsCons3& c = componente();
    // The component is given the defaults to use when the masks file cannot serve.
    c.setMascarasPredeterminadas(MascarasDefault());
    op.message(Prompt::Ok);
    QStringList ids;
    lista(op, [&](Lib_FrmCons3& f) {
        for (int i = 0; i < f.ListView1()->topLevelItemCount(); ++i)
            ids.append(f.ListView1()->topLevelItem(i)->text(1));
        QTest::mouseClick(f.CmdCancelar(), Qt::LeftButton);
    });
    c.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"));
    // The default mask of the articles: the discontinued article is not offered.
    EXPECT_EQ(sentencia_, QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM "
                                         "VT_MA_ARTICULOS WHERE SUSPENDIDO = 0 ORDER BY "
                                         "DESCRIPCION"));
    // Ten demo articles less the suspended A009 leave nine rows.
    EXPECT_EQ(ids.size(), 9);
    EXPECT_FALSE(ids.contains(QStringLiteral("A009")));
    const auto mensajes = op.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(mensajes.size(), 1u);
    // The damaged file is renamed by adding .dañado to its path, and the message names both paths
    // with the platform's separators.
    const QString aparte = mascaras_ + QStringLiteral(".dañado");
    EXPECT_TRUE(mensajes[0].text.contains(QDir::toNativeSeparators(mascaras_)));
    EXPECT_TRUE(mensajes[0].text.contains(QDir::toNativeSeparators(aparte)));
    EXPECT_TRUE(mensajes[0].text.contains(QStringLiteral("máscaras predeterminadas")));
    EXPECT_EQ(mensajes[0].title, QStringLiteral("Aviso al operador"));
    // The damaged file is kept as it was; a new one holds the seven default masks.
    QFile guardado(aparte);
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(guardado.readAll(), recortado);
    EXPECT_EQ(QFileInfo(mascaras_).size(), 7 * 1202);

    // The next lookup reads the new file, and nothing more is told.
    lista(op, [](Lib_FrmCons3& f) { QTest::mouseClick(f.CmdCancelar(), Qt::LeftButton); });
    // The providers' default mask orders by RAZON_SOCIAL and leaves out rows with Dada_De_Baja
    // set. The message count stays at 1.
    c.ConsultaSearch(QStringLiteral("VT_PROVEEDORES"));
    EXPECT_EQ(sentencia_, QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES "
                                         "WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"));
    EXPECT_EQ(op.recordsOf(ScriptedPrompts::Kind::Message).size(), 1u);
}

TEST_F(ConsultaLookup, AnUnreadableMasksFileIsToldOnceAndTheDefaultsServe) {
    // A folder at the masks path cannot be read as a file. The component tells this once across
    // both lookups and uses the defaults it was given each time.
    QFile::remove(mascaras_);
    ASSERT_TRUE(QDir().mkpath(mascaras_)); // a folder where the file should be
    ScriptedPrompts op;
    Lib_ClsCons3& c = componente();
    c.setMascarasPredeterminadas(MascarasDefault());
    op.message(Prompt::Ok);
    for (int vez = 0; vez < 2; ++vez) {
        lista(op, [](Lib_FrmCons3& f) { QTest::mouseClick(f.CmdCancelar(), Qt::LeftButton); });
        c.ConsultaSearch(QStringLiteral("VT_CLIENTES"));
        EXPECT_EQ(sentencia_, QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM "
                                             "VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY "
                                             "RAZON_SOCIAL"));
    }
    const auto mensajes = op.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.contains(mascaras_));
    EXPECT_TRUE(QFileInfo(mascaras_).isDir()); // left alone
}

TEST_F(ConsultaLookup, MaskWithoutSearchColumnStopsTheCall) {
    ScriptedPrompts op;
    Lib_ClsCons3& c = componente();
    agregarMascara(QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("|DESCRIPCION|"));
    // State is set before the call to show that a refused call leaves Checks, CampoDevuelto,
    // ValorDevuelto and the returned-fields collection untouched.
    c.Checks = true;
    c.CampoDevuelto = QStringLiteral("DESCRIPCION");
    c.ValorDevuelto = QStringLiteral("antes");
    CollectionRef cmps = newCollection();
    cmps->Add(QStringLiteral("DESCRIPCION"));
    op.message(Prompt::Ok);
    // The mask lists only DESCRIPCION. With no search column from the caller, the call stops with
    // an information message before any dialog opens.
    c.ConsultaSearch(QStringLiteral("V_TA_FAMILIAS"), &cmps);
    const auto mensajes = op.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, QStringLiteral("Debe configurar la consulta para esta tabla"));
    EXPECT_EQ(mensajes[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(mensajes[0].icon, Prompt::Icon::Information);
    EXPECT_TRUE(op.recordsOf(ScriptedPrompts::Kind::Dialog).empty());
    EXPECT_TRUE(c.Checks);
    EXPECT_EQ(c.CampoDevuelto, QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("antes"));
    ASSERT_TRUE(cmps);
    EXPECT_EQ(cmps->Count(), 1);

    // With a search column of the caller's the same mask works.
    QString campo = QStringLiteral("DESCRIPCION");
    lista(op, [](Lib_FrmCons3& f) { QTest::mouseClick(f.CmdCancelar(), Qt::LeftButton); });
    // The caller's column supplies what the one-field mask lacks, and it also orders the rows.
    c.ConsultaSearch(QStringLiteral("V_TA_FAMILIAS"), &cmps, {}, &campo);
    EXPECT_EQ(
        sentencia_,
        QStringLiteral("SELECT TOP 1000 DESCRIPCION FROM V_TA_FAMILIAS ORDER BY DESCRIPCION"));
}

TEST_F(ConsultaLookup, ListOutputsAndFinish) {
    ScriptedPrompts op;
    Lib_ClsCons3& c = componente();
    // misma keeps a second reference to the collection, so the test can see it emptied after cmps
    // is reset to null.
    CollectionRef cmps = newCollection();
    cmps->Add(QStringLiteral("IDARTICULO"));
    cmps->Add(QStringLiteral("DESCRIPCION"));
    const CollectionRef misma = cmps;
    c.Checks = false;
    lista(op, [](Lib_FrmCons3& f) {
        EXPECT_EQ(f.CmbSearch(0)->currentText(), QStringLiteral("Tuer"));
        EXPECT_FALSE(f.OrdenarPorLwv);
        QTest::keyClick(f.ListView1(), Qt::Key_Return);
    });
    // The third argument is the initial filter, shown in the first search box, and Enter accepts
    // the current row, Tuerca mariposa. Valores holds one value per name in cmps, in that order
    // and numbered from 1. ValorDevuelto takes the first column, which is the description in the
    // mask statement.
    c.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"), &cmps, QStringLiteral("Tuer"));
    ASSERT_TRUE(c.Valores);
    ASSERT_EQ(c.Valores->Count(), 2);
    EXPECT_EQ(c.Valores->Item(1).toString(), QStringLiteral("A002"));
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("Tuerca mariposa"));
    EXPECT_EQ(c.Cantidades->Count(), 0);
    EXPECT_FALSE(cmps);
    EXPECT_EQ(misma->Count(), 0);

    // Check boxes: the checked rows' first column; Checks and CampoDevuelto are per call.
    c.Checks = true;
    c.CampoDevuelto = QStringLiteral("IDARTICULO");
    lista(op, [&](Lib_FrmCons3& f) {
        EXPECT_TRUE(f.CheckBoxes);
        f.CmbSearch(1)->setEditText(QStringLiteral("A00"));
        f.ListView1()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(f.CmdAceptar(), Qt::LeftButton);
    });
    // The eighth argument lists values whose rows start checked, so A004 is checked along with
    // A003, the list's first row. Checked rows return their IDARTICULO in list order, and the call
    // then clears Checks and CampoDevuelto.
    c.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"), nullptr, {}, nullptr, nullptr, {}, false,
                     QStringLiteral("A004"));
    ASSERT_EQ(c.Valores->Count(), 2);
    EXPECT_EQ(c.Valores->Item(1).toString(), QStringLiteral("A003")); // Arandela comes first
    EXPECT_EQ(c.Valores->Item(2).toString(), QStringLiteral("A004"));
    EXPECT_TRUE(c.ValorDevuelto.isEmpty());
    EXPECT_FALSE(c.Checks);
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());

    // The next call has a fresh window: nothing typed before is there.
    lista(op, [](Lib_FrmCons3& f) {
        EXPECT_FALSE(f.CheckBoxes);
        EXPECT_EQ(f.CmbSearch(1)->currentText(), QString());
        QTest::mouseClick(f.CmdCancelar(), Qt::LeftButton);
    });
    // Cancelling sets Valores to null and ValorDevuelto to an empty string, while Cantidades stays
    // an empty collection.
    c.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"));
    EXPECT_FALSE(c.Valores);
    EXPECT_EQ(c.ValorDevuelto, Variant(QString()));
    EXPECT_EQ(c.Cantidades->Count(), 0);
    EXPECT_EQ(op.recordsOf(ScriptedPrompts::Kind::Dialog).size(), 3u);
}

TEST_F(ConsultaLookup, TreeLookup) {
    ScriptedPrompts op;
    Lib_ClsCons3& c = componente();
    // Setting Cantidades to null shows that a tree lookup does not recreate it.
    c.Cantidades = nullptr;
    c.CampoDevuelto = QStringLiteral("IDFAMILIA");
    op.dialog([](QDialog& d) {
        auto* t = qobject_cast<Lib_FrmCons3Tree*>(&d);
        ASSERT_TRUE(t);
        EXPECT_EQ(
            t->SQL,
            QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA"));
        t->CmbSearch(0)->setEditText(QStringLiteral("Martillos"));
        QTest::mouseClick(t->CmdAceptar(), Qt::LeftButton);
    });
    // The seventh argument asks for the tree window, and the statement reaches it unchanged as
    // SQL. Typing a family name in the first box and accepting returns its IDFAMILIA, and Valores
    // is left as an empty collection.
    c.ConsultaSearch(
        QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA"),
        nullptr, {}, nullptr, nullptr, {}, true);
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("0202"));
    ASSERT_TRUE(c.Valores);
    EXPECT_EQ(c.Valores->Count(), 0);
    EXPECT_FALSE(c.Cantidades); // a tree lookup leaves it alone
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());

    c.Checks = true;
    c.CampoDevuelto = QStringLiteral("CODIGO");
    op.dialog([](QDialog& d) {
        auto* t = qobject_cast<Lib_FrmCons3Tree*>(&d);
        ASSERT_TRUE(t && t->CheckBoxes);
        // Checking the node with key A2 gives two returned values, the second being 21. As in the
        // list lookup, Checks is cleared after the call.
        t->itemDeNodo(t->arbol().buscarClave(QStringLiteral("A2")))->setCheckState(0, Qt::Checked);
        QTest::mouseClick(t->CmdAceptar(), Qt::LeftButton);
    });
    c.ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO"),
                     nullptr, {}, nullptr, nullptr, {}, true);
    ASSERT_EQ(c.Valores->Count(), 2);
    EXPECT_EQ(c.Valores->Item(2).toString(), QStringLiteral("21"));
    EXPECT_FALSE(c.Checks);
}

} // namespace
