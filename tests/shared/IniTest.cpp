/*
 * Checks how Ini.ReadIniValue finds a value in an INI file. The file named is looked up in the
 * folder given to setFolder, unless the path is absolute. Section and key names match regardless
 * of case, and spaces and the quotes around a value are dropped. The default comes back whenever
 * the file, the section or the key cannot be found. The tests write raw bytes so that byte-order
 * marks, line ends and legacy encodings reach the reader exactly as written, and each test works
 * in its own QTemporaryDir, which removes its files when the test ends.
 */
#include "shared/Ini.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the bytes with no text conversion, so the reader sees exactly the encoding and line ends
// of the literal. An ASSERT_TRUE failing here only leaves this void helper; it does not end the
// calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Ini, ReadsSectionsKeysCommentsAndLineEnds) {
    QTemporaryDir dir;
    Ini ini;
    ini.setFolder(dir.path());
    // Mixes CRLF and LF sections, ';' and '#' comments and a blank line, and ends with an [Other]
    // section holding its own Servidor, so a reader that ran past the wanted section would return
    // "wrong".
    writeBytes(dir.filePath(QStringLiteral("CN000pr.INI")), "; comment\r\n"
                                                            "[PC1|JUAN]\r\n"
                                                            "FlatToolbars = 0\r\n"
                                                            "# another comment\r\n"
                                                            "\r\n"
                                                            "[pc1|juanBaseDeDatos]\n"
                                                            "Servidor=SRV01\n"
                                                            "DbName=Se\xf1or\n"
                                                            "  Usuario  =  \"quoted\"  \n"
                                                            "[Other]\r\n"
                                                            "Servidor=wrong\r\n");
    const QString f = QStringLiteral("CN000pr.INI");
    // The default "1" differs from the stored "0", so the result proves the key was found.
    EXPECT_EQ(ini.ReadIniValue(f, QStringLiteral("PC1|JUAN"), QStringLiteral("FlatToolbars"),
                               QStringLiteral("1")),
              QStringLiteral("0"));
    // The section is stored as "pc1|juanBaseDeDatos" and the key as "Servidor", and both are asked
    // for in other case.
    EXPECT_EQ(
        ini.ReadIniValue(f, QStringLiteral("PC1|JUANBaseDeDatos"), QStringLiteral("servidor"), {}),
        QStringLiteral("SRV01"));
    EXPECT_EQ(
        ini.ReadIniValue(f, QStringLiteral("PC1|JUANBaseDeDatos"), QStringLiteral("DbName"), {}),
        QStringLiteral("Señor"));
    // The stored line has spaces around the key, around '=' and outside the quotes; the spaces and
    // the quotes are all removed.
    EXPECT_EQ(
        ini.ReadIniValue(f, QStringLiteral("PC1|JUANBaseDeDatos"), QStringLiteral("Usuario"), {}),
        QStringLiteral("quoted"));
    EXPECT_EQ(ini.ReadIniValue(f, QStringLiteral("PC1|JUANBaseDeDatos"), QStringLiteral("Missing"),
                               QStringLiteral("d")),
              QStringLiteral("d"));
    // An unknown section gives the default, even though its key exists in another section.
    EXPECT_EQ(ini.ReadIniValue(f, QStringLiteral("Nowhere"), QStringLiteral("Servidor"),
                               QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(Ini, ByteOrderMarksAndEveryKindOfLineEnd) {
    QTemporaryDir dir;
    Ini ini;
    ini.setFolder(dir.path());
    // Every call overwrites the same file, and the later expectations hold only if each
    // ReadIniValue reads the file again.
    const auto read = [&](const QByteArray& bytes, const QString& key) {
        writeBytes(dir.filePath(QStringLiteral("CN000pr.INI")), bytes);
        return ini.ReadIniValue(QStringLiteral("CN000pr.INI"), QStringLiteral("PC1|JUAN"), key,
                                QStringLiteral("def"));
    };
    // The first section is found after a mark, and the text is read as the mark says.
    EXPECT_EQ(read("\xEF\xBB\xBF[PC1|JUAN]\r\nFlatToolbars=0\r\nDbName=Se\xC3\xB1or\r\n",
                   QStringLiteral("DbName")),
              QStringLiteral("Señor"));
    const QString ini16 = QStringLiteral("[PC1|JUAN]\r\nDb=\u00F1\u20AC\r\n");
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        // WriteBom puts the matching byte-order mark ahead of the UTF-16 text, once little-endian
        // and once big-endian.
        const QByteArray bytes = QStringEncoder(encoding, QStringConverter::Flag::WriteBom)(ini16);
        EXPECT_EQ(read(bytes, QStringLiteral("Db")), QStringLiteral("\u00F1\u20AC"));
    }
    // CR alone ends lines as well; without a mark the bytes are Windows-1252.
    EXPECT_EQ(read("[Otra]\rDb=x\r[PC1|JUAN]\rFlatToolbars=0\rDb=Se\xF1or\r",
                   QStringLiteral("FlatToolbars")),
              QStringLiteral("0"));
    EXPECT_EQ(read("[Otra]\rDb=x\r[PC1|JUAN]\rFlatToolbars=0\rDb=Se\xF1or\r", QStringLiteral("Db")),
              QStringLiteral("Señor"));
    // An LF followed by a CR still leaves "Db=a" as a line of its own, so the key is found.
    EXPECT_EQ(read("[PC1|JUAN]\n\rDb=a\r\n", QStringLiteral("Db")), QStringLiteral("a"));
    // UTF-8 without a mark, as Linux editors save it, is read as UTF-8; bytes that are not valid
    // UTF-8 stay Windows-1252, even where a part of them would be.
    EXPECT_EQ(read("[PC1|JUAN]\nDb=\xC3\x91"
                   "and\xC3\xBA \xE2\x82\xAC\n",
                   QStringLiteral("Db")),
              QStringLiteral("Ñandú €"));
    EXPECT_EQ(read("[PC1|JUAN]\nDb=\xC3\x91"
                   "and\xFA\n",
                   QStringLiteral("Db")),
              QStringLiteral("Ã‘andú"));
    EXPECT_EQ(read("[PC1|JUAN]\nDb=\x80 \xD1\n", QStringLiteral("Db")), QStringLiteral("€ Ñ"));
}

TEST(Ini, MissingOrDamagedFilesGiveTheDefault) {
    QTemporaryDir dir;
    Ini ini;
    ini.setFolder(dir.path());
    EXPECT_EQ(ini.ReadIniValue(QStringLiteral("absent.ini"), QStringLiteral("S"),
                               QStringLiteral("K"), QStringLiteral("def")),
              QStringLiteral("def"));
    // The length is given explicitly so that the bytes after the zero byte are written too. The
    // content has an unclosed section header, a key with no '=' and a line with only '='.
    writeBytes(dir.filePath(QStringLiteral("bad.ini")),
               QByteArray("[S\r\nK\r\n=\r\n\x00\x01\xff[", 15));
    EXPECT_EQ(ini.ReadIniValue(QStringLiteral("bad.ini"), QStringLiteral("S"), QStringLiteral("K"),
                               QStringLiteral("def")),
              QStringLiteral("def"));
    // An absolute path is used as it stands.
    writeBytes(dir.filePath(QStringLiteral("abs.ini")), "[S]\nK=v\n");
    // A second Ini with no folder set reads the file through its absolute path, and the lower-case
    // "s" and "k" still match "[S]" and "K".
    Ini other;
    EXPECT_EQ(other.ReadIniValue(dir.filePath(QStringLiteral("abs.ini")), QStringLiteral("s"),
                                 QStringLiteral("k"), {}),
              QStringLiteral("v"));
}

} // namespace
