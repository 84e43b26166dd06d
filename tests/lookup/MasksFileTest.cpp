/*
 * Checks MasksFile against a file of fixed-length records, each 100 bytes of title, 100 of table,
 * 500 of fields, 500 of condition and a CR LF. Each test writes raw bytes to consultas.qln in a
 * temporary directory, then opens the file. buscar says whether a mask was found or whether there
 * is none, no file, an unreadable file or a damaged one. datos turns a found record into a column
 * list, search column and condition. agregar appends a record, apartar moves a damaged file aside,
 * and reemplazar rewrites the whole file.
 */
#include "lookup/MasksFile.h"
#include "shared/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Cuts the bytes to the width and pads them with blanks, so each field is exactly that long.
QByteArray padded(QByteArray bytes, int width) {
    bytes.truncate(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

// A record laid out by hand, so the reader is checked against the layout, not against the writer.
QByteArray record(const QByteArray& table, const QByteArray& fields,
                  const QByteArray& condition = {}, const QByteArray& title = "T") {
    // 100 + 100 + 500 + 500 + 2 makes the 1202 bytes that MascaraConsulta::TamanoRegistro must
    // equal, as checked at the end of this file.
    return padded(title, 100) + padded(table, 100) + padded(fields, 500) + padded(condition, 500) +
           "\r\n";
}

class MasksFileTest : public ::testing::Test {
protected:
    // Truncates the file, so a second write in the same test replaces the first file instead of
    // adding to it.
    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("consultas.qln"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(MasksFileTest, ColumnListsAndSearchColumns) {
    const MasksFile file(write(record("T1", "|A|B|C|") + record("T2", "A|B") + record("T3", "|X|") +
                               record("T4", "") + record("T5", "|") + record("T6", "  |A| ")));
    struct Case {
        const char16_t* table;
        const char16_t* columns;
        std::optional<QString> search;
    };
    // Leading and trailing pipes and blanks are dropped, and the remaining pipes become commas.
    // Empty fields or a lone pipe give "*". A search column comes only with two or more columns,
    // and it is the first one: "|X|" and "  |A| " give none.
    const Case cases[] = {{u"T1", u"A,B,C", QStringLiteral("A")},
                          {u"T2", u"A,B", QStringLiteral("A")},
                          {u"T3", u"X", std::nullopt},
                          {u"T4", u"*", std::nullopt},
                          {u"T5", u"*", std::nullopt},
                          {u"T6", u"A", std::nullopt}};
    for (const Case& c : cases) {
        const MasksFile::Busqueda found = file.buscar(QString::fromUtf16(c.table));
        // Names the failing table in the assertion message.
        ASSERT_EQ(found.estado, MasksFile::Estado::Encontrada)
            << QString::fromUtf16(c.table).toStdString();
        const MasksFile::Datos d = MasksFile::datos(*found.registro);
        EXPECT_EQ(d.columnas, QString::fromUtf16(c.columns));
        EXPECT_EQ(d.columnaBusqueda, c.search);
        EXPECT_EQ(d.condicion, QString());
    }
}

TEST_F(MasksFileTest, TableMatchIgnoresCaseAndSpacesAndFirstRecordWins) {
    const MasksFile file(write(record("OTRA", "|Z|") +
                               record("v_ma_articulos   ", "|DESCRIPCION|IDARTICULO|") +
                               record("V_MA_ARTICULOS", "|OTRO|", "X = 1")));
    // Blanks around both names are trimmed and case is ignored. The earlier matching record,
    // number 2 counting from 1, wins over the exact-case record 3. tabla keeps the stored spelling
    // without its padding. A name that is only part of a table name finds nothing.
    const MasksFile::Busqueda found = file.buscar(QStringLiteral("  V_MA_ARTICULOS "));
    ASSERT_EQ(found.estado, MasksFile::Estado::Encontrada);
    EXPECT_EQ(found.numeroRegistro, 2);
    const MasksFile::Datos d = MasksFile::datos(*found.registro);
    EXPECT_EQ(d.tabla, QStringLiteral("v_ma_articulos"));
    EXPECT_EQ(d.columnas, QStringLiteral("DESCRIPCION,IDARTICULO"));
    EXPECT_EQ(d.columnaBusqueda, QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(d.condicion, QString());
    EXPECT_EQ(file.buscar(QStringLiteral("MA_ARTICULOS")).estado, MasksFile::Estado::SinMascara);
}

TEST_F(MasksFileTest, Characters0And255AreIgnoredInTableAndConditionOnly) {
    // Bytes 0 and 255 are dropped from the table and the condition. The fields keep them, as
    // characters 0 and 255, in both the column list and the search column.
    const QByteArray table = QByteArray("\0V_\xFFX\0", 6);
    const QByteArray fields = QByteArray("|\0A|B\xFF|", 7);
    const QByteArray condition = QByteArray(" \xFF"
                                            "A = 1\0 ",
                                            9);
    const MasksFile file(write(record(table, fields, condition)));
    const MasksFile::Busqueda found = file.buscar(QStringLiteral("v_x"));
    ASSERT_EQ(found.estado, MasksFile::Estado::Encontrada);
    const MasksFile::Datos d = MasksFile::datos(*found.registro);
    EXPECT_EQ(d.tabla, QStringLiteral("V_X"));
    EXPECT_EQ(d.condicion, QStringLiteral("A = 1"));
    EXPECT_EQ(d.columnas, QString(QChar(0)) + QStringLiteral("A,B") + QChar(0xFF));
    EXPECT_EQ(d.columnaBusqueda, QString(QChar(0)) + QStringLiteral("A"));
}

TEST_F(MasksFileTest, HalfARecordIsNeverAMaskAndAppendingGoesAfterTheLastWholeRecord) {
    // The second record was cut off after its table field: nothing of the file is read.
    const QString path = write(record("A", "|X|Y|") + record("B", "|P|Q|").left(600));
    const MasksFile file(path);
    const MasksFile::Busqueda half = file.buscar(QStringLiteral("A"));
    EXPECT_EQ(half.estado, MasksFile::Estado::Danado);
    EXPECT_FALSE(half.registro);
    EXPECT_TRUE(half.error.contains(QStringLiteral("1802 bytes"))) << half.error.toStdString();

    MascaraConsulta c;
    c.TituloMascara = QStringLiteral("Ñandú");
    c.TablaMascara = QStringLiteral("C");
    c.CamposMascara = QStringLiteral("|€|");
    // The append goes at offset 1202 and replaces the partial tail: the file becomes exactly two
    // records, 2404 bytes, and the new record's number comes back. The expected bytes show the
    // title and the euro sign stored as one byte per character.
    EXPECT_EQ(file.agregar(c), 2);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    ASSERT_EQ(bytes.size(), 2404);
    EXPECT_EQ(bytes.mid(1202), record("C", "|\x80|", {},
                                      "\xD1"
                                      "and\xFA"));
    EXPECT_EQ(file.buscar(QStringLiteral("C")).numeroRegistro, 2);
    EXPECT_EQ(file.buscar(QStringLiteral("A")).numeroRegistro, 1);
}

TEST_F(MasksFileTest, ARecordWithoutATableNameMatchesNothing) {
    // Records whose table is blank, or only bytes 0 and 255, come before the real one.
    const MasksFile file(write(record(QByteArray(100, '\0'), "|X|") +
                               record(QByteArray(100, '\xFF'), "|X|") + record("", "|X|") +
                               record("A", "|B|")));
    for (const QString& nombre : {QString(), QStringLiteral("  ")})
        EXPECT_EQ(file.buscar(nombre).estado, MasksFile::Estado::SinMascara);
    EXPECT_EQ(file.buscar(QStringLiteral("a")).numeroRegistro, 4);
}

TEST_F(MasksFileTest, AFileThatIsNotWholeRecordsIsDamagedAndNeverReadShifted) {
    const QByteArray sano = record("V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|") +
                            record("VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|") +
                            record("VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|");
    // Saved by a text editor that trims trailing blanks: every record after the first starts
    // earlier than a record starts.
    QByteArray recortado;
    for (const QByteArray& linea : sano.split('\n')) {
        if (linea.isEmpty()) continue;
        QByteArray l = linea.chopped(1); // the CR
        while (l.endsWith(' '))
            l.chop(1);
        recortado += l + "\r\n";
    }
    // The same shift, made up to a multiple of the record's length with blanks at the end.
    QByteArray relleno = recortado;
    // Brings the size up to a multiple of 1202, so the size alone does not show the shift.
    relleno += QByteArray(1202 - relleno.size() % 1202, ' ');
    // Garbage of the right length, and a record whose table holds a control character.
    QByteArray basura(3 * 1202, '\0');
    for (int i = 0; i < basura.size(); ++i)
        basura[i] = char((i * 7919 + 13) % 256);
    const QByteArray control = record("V_\x07X", "|A|B|");
    const QByteArray ceros(2 * 1202, '\0');

    // Every variant must come back damaged, with an error text and no record. The untrimmed
    // original, checked after the loop, still finds VT_CLIENTES as record 2.
    for (const QByteArray& bytes : {recortado, relleno, basura, control, ceros}) {
        const MasksFile::Busqueda b = MasksFile(write(bytes)).buscar(QStringLiteral("VT_CLIENTES"));
        EXPECT_EQ(b.estado, MasksFile::Estado::Danado) << bytes.size();
        EXPECT_FALSE(b.registro);
        EXPECT_FALSE(b.error.isEmpty());
    }
    EXPECT_EQ(MasksFile(write(sano)).buscar(QStringLiteral("VT_CLIENTES")).numeroRegistro, 2);
}

TEST_F(MasksFileTest, ADamagedFileIsKeptAsideAndReplacedWhole) {
    const QString path = write("basura");
    const MasksFile file(path);
    // apartar renames the file to path plus ".dañado", leaving nothing at the original path. The
    // next call picks ".dañado.2", so the first copy kept aside keeps its own bytes.
    EXPECT_EQ(file.apartar(), path + QStringLiteral(".dañado"));
    EXPECT_FALSE(QFile::exists(path));
    // A second damaged file never takes the place of the first one kept aside.
    write("otra basura");
    EXPECT_EQ(file.apartar(), path + QStringLiteral(".dañado.2"));
    QFile primero(path + QStringLiteral(".dañado"));
    ASSERT_TRUE(primero.open(QIODevice::ReadOnly));
    EXPECT_EQ(primero.readAll(), QByteArray("basura"));

    MascaraConsulta a, b;
    a.TablaMascara = QStringLiteral("A");
    a.CamposMascara = QStringLiteral("|X|Y|");
    b.TablaMascara = QStringLiteral("B");
    // The records' toBytes are written back to back, and the group and other read and write
    // permissions are cleared. The same MasksFile object then reads the new content.
    file.reemplazar({a, b});
    QFile nuevo(path);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    EXPECT_EQ(nuevo.readAll(), a.toBytes() + b.toBytes());
    EXPECT_EQ(nuevo.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                     QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(file.buscar(QStringLiteral("b")).numeroRegistro, 2);
    // buscarEn applies the same matching to records held in memory. An empty list gives
    // SinMascara.
    EXPECT_EQ(MasksFile::buscarEn({a, b}, QStringLiteral(" a ")).numeroRegistro, 1);
    EXPECT_EQ(MasksFile::buscarEn({}, QStringLiteral("A")).estado, MasksFile::Estado::SinMascara);

    // Nowhere to move it or to write it: told by the error, with the path.
    const QString nowhere = dir.filePath(QStringLiteral("falta/consultas.qln"));
    // With the directory missing, both apartar and reemplazar throw RuntimeError. reemplazar's
    // error carries PathFileAccess and names the path.
    EXPECT_THROW(MasksFile(nowhere).apartar(), RuntimeError);
    try {
        MasksFile(nowhere).reemplazar({a});
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::PathFileAccess);
        EXPECT_TRUE(e.description().contains(nowhere));
    }
}

TEST_F(MasksFileTest, EmptyMissingAndUnreadableFilesAreToldApart) {
    // An empty file counts as a file with no masks, not as a damaged one. A missing path gives
    // SinArchivo. A directory given as the path gives Ilegible, with the path in the error.
    EXPECT_EQ(MasksFile(write({})).buscar(QStringLiteral("A")).estado,
              MasksFile::Estado::SinMascara);
    EXPECT_EQ(MasksFile(dir.filePath(QStringLiteral("no.qln"))).buscar(QStringLiteral("A")).estado,
              MasksFile::Estado::SinArchivo);
    const MasksFile folder(dir.path());
    const MasksFile::Busqueda unreadable = folder.buscar(QStringLiteral("A"));
    EXPECT_EQ(unreadable.estado, MasksFile::Estado::Ilegible);
    EXPECT_TRUE(unreadable.error.contains(dir.path()));

    const QString nowhere = dir.filePath(QStringLiteral("falta/consultas.qln"));
    try {
        MasksFile(nowhere).agregar(MascaraConsulta{});
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::PathFileAccess);
        EXPECT_TRUE(e.description().contains(nowhere));
    }
    // Appending onto a directory throws as well.
    EXPECT_THROW(folder.agregar(MascaraConsulta{}), RuntimeError);
}

TEST(MascaraConsulta, FieldsAreCutAtTheirWidthAndOnlyWholeRecordsDecode) {
    MascaraConsulta m;
    m.TituloMascara = QString(150, u't');
    m.TablaMascara = QStringLiteral("V");
    m.CamposMascara = QString(600, u'c');
    // The 150-character title is cut to 100 and the 600-character fields to 500, and the
    // one-letter table is padded with blanks.
    const QByteArray bytes = m.toBytes();
    ASSERT_EQ(bytes.size(), MascaraConsulta::TamanoRegistro);
    EXPECT_EQ(bytes, record("V", QByteArray(500, 'c'), {}, QByteArray(100, 't')));
    // Decoding keeps the padding and the line end, so the table comes back as "V" and 99 blanks.
    // One byte short or one byte over decodes to nothing.
    const std::optional<MascaraConsulta> back = MascaraConsulta::fromBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TablaMascara, QStringLiteral("V") + QString(99, u' '));
    EXPECT_EQ(back->FinRegistro, QStringLiteral("\r\n"));
    EXPECT_FALSE(MascaraConsulta::fromBytes(bytes.left(1201)));
    EXPECT_FALSE(MascaraConsulta::fromBytes(bytes + ' '));
}

} // namespace
