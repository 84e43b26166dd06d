/*
 * Reads, appends to and rewrites a file of fixed-size MascaraConsulta records, and turns a
 * record's fields into a table, column list, search column and condition. buscar checks the whole
 * file before searching: it must exist, be readable and hold only whole, well-formed records. Only
 * then is the first record whose cleaned table name matches returned. agregar writes at the next
 * record boundary and cuts the file back if the write fails. apartar renames a damaged file to a
 * free name, and reemplazar writes a new file in place of the old one through QSaveFile.
 */
#include "MasksFile.h"

#include "shared/RuntimeError.h"
#include "shared/Util.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString source = QStringLiteral("MasksFile");
}

MasksFile::MasksFile(QString path) : path_(std::move(path)) {}

// Only spaces are trimmed, unlike QString::trimmed: "  ab " gives "ab", while tabs and line ends
// stay.
QString MasksFile::recortar(const QString& texto) {
    qsizetype begin = 0;
    qsizetype end = texto.size();
    while (begin < end && texto[begin] == u' ')
        ++begin;
    while (end > begin && texto[end - 1] == u' ')
        --end;
    return texto.mid(begin, end - begin);
}

QString MasksFile::limpiar(const QString& texto) {
    // Removes the bytes 0 and 255 padding a fixed-width field, then trims spaces.
    return recortar(Util().StripChars(texto, QString(QChar(0)), QString(QChar(0xFF))));
}

// For "|a|b|", the bars become ",a,b,", one comma goes from each end, and the result is "a,b". An
// empty list gives "*".
QString MasksFile::columnasDe(const QString& campos) {
    QString columnas =
        recortar(Util().ReplaceText(campos, QStringLiteral("|"), QStringLiteral(",")));
    if (columnas.startsWith(u',')) columnas.remove(0, 1);
    if (columnas.endsWith(u',')) columnas.chop(1);
    return columnas.isEmpty() ? QStringLiteral("*") : columnas;
}

// Only a list of two or more columns has a search column: "a,b" gives "a", while "a" and "*" give
// none.
std::optional<QString> MasksFile::columnaBusquedaDe(const QString& columnas) {
    const qsizetype coma = columnas.indexOf(u',');
    if (coma < 0) return std::nullopt;
    return columnas.left(coma);
}

MasksFile::Datos MasksFile::datos(const MascaraConsulta& registro) {
    Datos d;
    d.tabla = limpiar(registro.TablaMascara);
    d.columnas = columnasDe(registro.CamposMascara);
    d.columnaBusqueda = columnaBusquedaDe(d.columnas);
    d.condicion = limpiar(registro.CondicionMascara);
    return d;
}

namespace {

// Why the bytes are not a file of whole records; empty when they are. Every record ends in its
// line end and has none before it, and its table name holds no control character (0 and 255
// excepted: the suite strips them). A file shortened by a text editor (trailing blanks trimmed)
// or filled with anything else fails one of these on its first shifted record.
QString dano(const QByteArray& bytes) {
    constexpr int tamano = MascaraConsulta::TamanoRegistro;
    // Checked first, so the record loop below never reads past the end of the bytes.
    if (bytes.size() % tamano != 0) {
        return QStringLiteral("su largo, %1 bytes, no es un múltiplo de %2, el largo de un "
                              "registro")
            .arg(bytes.size())
            .arg(tamano);
    }
    constexpr int inicioTabla = MascaraConsulta::AnchoTitulo;
    constexpr int finDatos = tamano - MascaraConsulta::AnchoFin;
    for (qsizetype inicio = 0; inicio < bytes.size(); inicio += tamano) {
        const qsizetype numero = inicio / tamano + 1;
        const char* r = bytes.constData() + inicio;
        // Each record holds its line end at the same offset, counted from the record's end.
        if (r[finDatos] != '\r' || r[finDatos + 1] != '\n') {
            return QStringLiteral("el registro %1 no termina con un fin de línea donde termina "
                                  "un registro")
                .arg(numero);
        }
        for (int i = 0; i < finDatos; ++i) {
            if (r[i] == '\r' || r[i] == '\n') {
                return QStringLiteral("el registro %1 tiene un fin de línea en el medio")
                    .arg(numero);
            }
        }
        for (int i = inicioTabla; i < inicioTabla + MascaraConsulta::AnchoTabla; ++i) {
            const auto c = static_cast<unsigned char>(r[i]);
            // Bytes 1 to 31 fail the check; 0 passes, and so does 255, being above 0x20.
            if (c != 0 && c < 0x20) {
                return QStringLiteral("el registro %1 no tiene un nombre de tabla legible")
                    .arg(numero);
            }
        }
    }
    return {};
}

bool esDeTabla(const MascaraConsulta& registro, const QString& buscada) {
    // A record without a table name (blank, or only bytes 0 or 255) is the mask of nothing, not
    // of an empty name.
    const QString clave = MasksFile::limpiar(registro.TablaMascara);
    return !clave.isEmpty() && clave.compare(buscada, Qt::CaseInsensitive) == 0;
}

} // namespace

MasksFile::Busqueda MasksFile::buscar(const QString& tabla) const {
    Busqueda result;
    const QFileInfo info(path_);
    if (!info.exists()) {
        result.estado = Estado::SinArchivo;
        return result;
    }
    QFile file(path_);
    QByteArray bytes;
    // A folder is never opened, and the read error is checked after readAll as well as after
    // opening.
    if (!info.isDir() && file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    if (info.isDir() || !file.isOpen() || file.error() != QFileDevice::NoError) {
        result.estado = Estado::Ilegible;
        result.error =
            QStringLiteral("No se puede leer el archivo de máscaras %1: %2")
                .arg(path_, info.isDir() ? QStringLiteral("es una carpeta") : file.errorString());
        return result;
    }
    // A damaged file gives no lookup at all, even if its early records are whole.
    if (const QString motivo = dano(bytes); !motivo.isEmpty()) {
        result.estado = Estado::Danado;
        result.error = motivo;
        return result;
    }
    QList<MascaraConsulta> registros;
    // Exact division, since dano has already rejected any partial record.
    registros.reserve(bytes.size() / MascaraConsulta::TamanoRegistro);
    for (qsizetype inicio = 0; inicio < bytes.size(); inicio += MascaraConsulta::TamanoRegistro)
        registros.append(
            *MascaraConsulta::fromBytes(bytes.mid(inicio, MascaraConsulta::TamanoRegistro)));
    return buscarEn(registros, tabla);
}

MasksFile::Busqueda MasksFile::buscarEn(const QList<MascaraConsulta>& registros,
                                        const QString& tabla) {
    Busqueda result;
    // The requested name is trimmed of spaces the same way the record's name is. The first match
    // wins, and numeroRegistro counts from 1.
    const QString buscada = recortar(tabla);
    for (qsizetype i = 0; i < registros.size(); ++i) {
        if (!esDeTabla(registros[i], buscada)) continue;
        result.estado = Estado::Encontrada;
        result.registro = registros[i];
        result.numeroRegistro = i + 1;
        return result;
    }
    result.estado = Estado::SinMascara;
    return result;
}

qint64 MasksFile::agregar(const MascaraConsulta& registro) const {
    QFile file(path_);
    // ReadWrite creates the file when it does not exist yet.
    if (QFileInfo(path_).isDir() || !file.open(QIODevice::ReadWrite)) {
        raiseError(ErrorNumber::PathFileAccess,
                   QStringLiteral("No se puede crear ni abrir el archivo de máscaras %1: %2")
                       .arg(path_, file.errorString()),
                   source);
    }
    // With two whole records and half of a third, numero is 3 and the offset is two records, so
    // the write replaces the partial record.
    const qint64 numero = file.size() / MascaraConsulta::TamanoRegistro + 1;
    const qint64 offset = (numero - 1) * MascaraConsulta::TamanoRegistro;
    const QByteArray bytes = registro.toBytes();
    if (!file.seek(offset) || file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        // A record cut short by a full disk would be read as garbage by the suite's other
        // programs; the file is put back to whole records.
        file.resize(offset);
        raiseError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("No se puede escribir el archivo de máscaras %1: %2").arg(path_, why),
            source);
    }
    return numero;
}

QString MasksFile::apartar() const {
    // The first free name is taken: "x.dañado", then "x.dañado.2", "x.dañado.3" and so on.
    const QString base = path_ + QStringLiteral(".dañado");
    QString destino = base;
    for (int n = 2; QFileInfo::exists(destino); ++n)
        destino = base + u'.' + QString::number(n);
    QFile file(path_);
    if (!file.rename(destino)) {
        raiseError(ErrorNumber::PathFileAccess,
                   QStringLiteral("No se puede guardar aparte el archivo de máscaras %1 como %2: "
                                  "%3")
                       .arg(path_, destino, file.errorString()),
                   source);
    }
    return destino;
}

void MasksFile::reemplazar(const QList<MascaraConsulta>& registros) const {
    // The old file is replaced only on commit. A failure leaves it as it was, and the partial new
    // one is discarded.
    QSaveFile file(path_);
    bool escrito = file.open(QIODevice::WriteOnly);
    for (const MascaraConsulta& registro : registros) {
        if (!escrito) break;
        const QByteArray bytes = registro.toBytes();
        escrito = file.write(bytes) == bytes.size();
    }
    // The new file can be read and written by its owner only.
    escrito = escrito && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!escrito || !file.commit()) {
        raiseError(ErrorNumber::PathFileAccess,
                   QStringLiteral("No se puede escribir el archivo de máscaras %1: %2")
                       .arg(path_, file.errorString()),
                   source);
    }
}
