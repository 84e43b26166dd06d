// Rows an earlier run could not write, kept in the recovery folder and offered at the next start:
// checked against the window and the database before anything is written, each field decided on
// its own, the record someone deleted inserted again or dropped, and files that would write
// another record refused. The earlier run's file is made by the same class the program uses.
#include "ContactsWindowFixture.h"
#include "contacts/recovery/RecoveryFile.h"
#include "contacts/session/PendingRow.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <sys/stat.h>

namespace {

struct KeptRows : ContactsWindow {
    QString folder() const { return programDir.filePath(QStringLiteral("recuperacion")); }
    QStringList keptFiles() const {
        return QDir(folder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }
    // Grid row r as a run kept it: the texts it was loaded with, and the typed ones.
    PendingRow keptRow(int r, const std::map<int, QString>& typed) {
        PendingRow row;
        row.table = QStringLiteral("MA_contactos");
        row.key = grid().TextMatrix(r, 0);
        for (int c = 0; c < grid().Cols(); ++c) {
            row.columns << grid().TextMatrix(0, c);
            row.loaded << grid().TextMatrix(r, c);
            const auto it = typed.find(c);
            row.typed << (it != typed.end() ? it->second : grid().TextMatrix(r, c));
        }
        return row;
    }
    // The row kept as an earlier run on this database keeps it, and that run ended. Each file
    // named after the ones before it, as runs that follow one another name theirs.
    QString keep(const PendingRow& row) {
        QString path;
        {
            RecoveryFile earlier(programDir.path(), w->connectionString);
            earlier.save(row);
            path = earlier.path();
        }
        const QString named = path.chopped(5) + QStringLiteral("-%1.json").arg(++kept_);
        EXPECT_TRUE(QFile::rename(path, named));
        return named;
    }
    int kept_ = 0;
    // The file's entries changed by hand, as someone planting a file would.
    static void plant(const QString& path, const QJsonObject& entries) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            o.insert(it.key(), it.value());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(o).toJson());
    }
    // The next start, which offers the kept rows.
    void restartWindow() {
        w.reset();
        showWindow();
        w->offerKeptRows();
    }
    QString row(int id) {
        return stored(QStringLiteral("SELECT nombre || '|' || ifnull(Domicilio, '') FROM "
                                     "MA_contactos WHERE id = %1")
                          .arg(id));
    }
};

TEST_F(KeptRows, EachFieldIsDecidedOnItsOwnAgainstWhatTheDatabaseHoldsNow) {
    open();
    keep(keptRow(6, {{1, QStringLiteral("Mía")}, {2, QStringLiteral("Calle mía")}}));
    db->exec(QStringLiteral("UPDATE MA_contactos SET nombre = 'Ajena' WHERE id = 6"));
    ScriptedPrompts operatorAnswers;
    // Yes to write them; No to the name the other operator changed meanwhile.
    operatorAnswers.message(Prompt::Yes).message(Prompt::No);
    restartWindow();
    const auto asked = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Cambios sin grabar recuperados"));
    EXPECT_TRUE(asked[0].text.startsWith(
        QStringLiteral("Quedaron sin grabar cambios del registro de id 6 de MA_contactos")));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral(
        "\n  nombre: «Ajena» → «Mía» (otro usuario lo cambió; usted había leído «Daniel»)\n"
        "  Domicilio: «Calle 6» → «Calle mía»\n")))
        << asked[0].text.toStdString();
    EXPECT_EQ(asked[1].title, QStringLiteral("Registro modificado"));
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("Valor leído: Daniel\nValor actual: Ajena")));
    EXPECT_EQ(row(6), QStringLiteral("Ajena|Calle mía"));
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    // Every field written or left to the other operator: no file is left.
    EXPECT_TRUE(keptFiles().isEmpty());
}

TEST_F(KeptRows, AFileThatWouldWriteAnotherRecordIsRefusedAndWritesNothing) {
    open();
    const QString before6 = row(6), before7 = row(7);
    // Its key column says 7 where its key says 6; another table; a key column that is gone.
    const QString redirect = keep(keptRow(6, {{1, QStringLiteral("Dirigido")}}));
    plant(redirect,
          {{QStringLiteral("escritos"),
            QJsonArray::fromStringList(
                keptRow(6, {{0, QStringLiteral("7")}, {1, QStringLiteral("Dirigido")}}).typed)}});
    ScriptedPrompts operatorAnswers;
    operatorAnswers.message(Prompt::Ok);
    restartWindow();
    const auto told = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(
        told[0].text,
        QStringLiteral("No se usa el archivo de recuperación\n%1\nporque la clave del "
                       "registro (6) no coincide con la de su fila. El archivo queda como está: "
                       "si no reconoce esos cambios, bórrelo.")
            .arg(QDir::toNativeSeparators(redirect)));
    EXPECT_EQ(keptFiles().size(), 1);
    QFile::remove(redirect);

    const QString other = keep(keptRow(7, {{1, QStringLiteral("Otra tabla")}}));
    plant(other, {{QStringLiteral("tabla"), QStringLiteral("ta_usuarios")}});
    PendingRow keyless = keptRow(8, {{1, QStringLiteral("Sin clave")}});
    keyless.columns[0] = QStringLiteral("clave");
    keep(keyless);
    operatorAnswers.message(Prompt::Ok).message(Prompt::Ok);
    restartWindow();
    const auto refused = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_TRUE(refused[1].text.contains(
        QStringLiteral("porque guarda cambios de la tabla ta_usuarios, y esta ventana edita "
                       "MA_contactos.")));
    EXPECT_TRUE(refused[2].text.contains(QStringLiteral("no coincide con la de su fila")));
    EXPECT_EQ(row(6), before6);
    EXPECT_EQ(row(7), before7);
    EXPECT_EQ(stored(QStringLiteral("SELECT nombre FROM MA_contactos WHERE id = 8")),
              QStringLiteral("Fabián"));
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    EXPECT_EQ(keptFiles().size(), 2);
    EXPECT_TRUE(operatorAnswers.exhausted());
}

TEST_F(KeptRows, AKeptRowWhoseRecordIsGoneIsInsertedAgainDroppedOrKept) {
    open();
    const QString count = QStringLiteral("SELECT count(*) FROM MA_contactos");
    ScriptedPrompts operatorAnswers;
    // "Cancelar": the file stays for the next start.
    keep(keptRow(9, {{1, QStringLiteral("Gaby")}}));
    db->exec(QStringLiteral("DELETE FROM MA_contactos WHERE id = 9"));
    operatorAnswers.choice(2);
    restartWindow();
    EXPECT_EQ(keptFiles().size(), 1);
    const auto offered = operatorAnswers.recordsOf(ScriptedPrompts::Kind::Choice);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].captions.first(), QStringLiteral("&Insertar de nuevo"));
    EXPECT_TRUE(offered[0].text.contains(QStringLiteral("\n  nombre: «Gaby»")));
    EXPECT_TRUE(offered[0].text.contains(
        QStringLiteral("El registro 9 ya no está en la base de datos: otro operador lo eliminó.")));
    // "Insertar de nuevo": a new record with the kept row's values and a key of its own.
    operatorAnswers.choice(0);
    restartWindow();
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT id || '|' || Domicilio FROM MA_contactos WHERE nombre = 'Gaby'")),
              QStringLiteral("13|Calle 9"));
    EXPECT_EQ(stored(count), QStringLiteral("12"));
    EXPECT_TRUE(keptFiles().isEmpty());
    EXPECT_EQ(w->state.gFilaPendiente, 0);
    // "Descartar": the file goes and nothing is written.
    ASSERT_EQ(grid().TextMatrix(9, 0), QStringLiteral("10")); // id 9 is gone from the grid
    keep(keptRow(9, {{1, QStringLiteral("Huguito")}}));
    db->exec(QStringLiteral("DELETE FROM MA_contactos WHERE id = 10"));
    operatorAnswers.choice(1);
    restartWindow();
    EXPECT_TRUE(keptFiles().isEmpty());
    EXPECT_EQ(stored(count), QStringLiteral("11"));
    EXPECT_TRUE(operatorAnswers.exhausted());
    EXPECT_TRUE(operatorAnswers.recordsOf(ScriptedPrompts::Kind::ReportError).empty());
}

TEST_F(KeptRows, TheFolderAndTheFilesAreTheOperatorsAlone) {
    const mode_t before = ::umask(022);
    open();
    type(3, 1, QStringLiteral("Carolina"));
    ::umask(before);
    const auto mode = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(folder()), 0700u);
    const QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 2); // the row and its lock
    for (const QString& file : files)
        EXPECT_EQ(mode(QDir(folder()).filePath(file)), 0600u) << file.toStdString();
    // Rewritten as the row changes, it stays so.
    type(3, 2, QStringLiteral("Calle nueva"));
    EXPECT_EQ(mode(QDir(folder()).filePath(keptFiles().first())), 0600u);
}

} // namespace
