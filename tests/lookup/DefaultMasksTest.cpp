/*
 * Checks the default masks file. GrabarMascarasDefault writes seven fixed-width records, and
 * MascarasDefault hands out the same records. MasksFile can then search them. When a file already
 * exists, writing goes after its whole records. A folder that does not exist is reported as a
 * RuntimeError that names the path.
 */
#include "lookup/DefaultMasks.h"
#include "lookup/MasksFile.h"
#include "shared/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pads with blanks to the fixed width of a record field, as the records are laid out on disk.
QByteArray padded(const QByteArray& bytes, int width) {
    return bytes + QByteArray(width - bytes.size(), ' ');
}

TEST(DefaultMasks, NewFileHoldsTheSevenRecordsInTheirLayout) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("consultas.qln"));
    GrabarMascarasDefault(path);

    const QByteArray rows[7][3] = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    };
    QByteArray expected;
    for (const auto& row : rows) {
        // Each record is 100 + 100 + 500 + 500 bytes plus CRLF, which is 1202 bytes, so seven
        // records make the 8414 checked below. The fourth field is written as blanks only.
        expected += padded(row[0], 100) + padded(row[1], 100) + padded(row[2], 500) +
                    QByteArray(500, ' ') + "\r\n";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 8414);
    EXPECT_EQ(bytes, expected);

    // The records handed to the lookup are the ones written.
    QByteArray handed;
    for (const MascaraConsulta& m : MascarasDefault())
        handed += m.toBytes();
    EXPECT_EQ(handed, expected);

    // The search matches the table field regardless of case. CONTACTOS is the fourth record,
    // numbered from 1, and its search column is the first name in its field list.
    const MasksFile::Busqueda found = MasksFile(path).buscar(QStringLiteral("ma_contactos"));
    ASSERT_EQ(found.estado, MasksFile::Estado::Encontrada);
    EXPECT_EQ(found.numeroRegistro, 4);
    EXPECT_EQ(MasksFile::datos(*found.registro).columnaBusqueda,
              QStringLiteral("Nombre_y_Apellido"));
}

TEST(DefaultMasks, WritesAfterWholeRecordsAndFailsWithTheFileNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("consultas.qln"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 1202 + 40 bytes: writing keeps the one whole record, drops the 40-byte tail and adds the
        // seven defaults, hence 8 * 1202.
        file.write(QByteArray(1202 + 40, 'x')); // one record and a cut-off tail
    }
    GrabarMascarasDefault(path);
    EXPECT_EQ(QFileInfo(path).size(), 8 * 1202);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Bytes 1302 to 1401 are the table field of the first record written after the kept one.
    EXPECT_EQ(written.readAll().mid(1202 + 100, 100), padded("V_MA_ARTICULOS", 100));

    // The folder falta does not exist, so the write fails with a path error.
    const QString nowhere = dir.filePath(QStringLiteral("falta/consultas.qln"));
    try {
        GrabarMascarasDefault(nowhere);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::PathFileAccess);
        EXPECT_TRUE(e.description().contains(nowhere));
    }
}

} // namespace
