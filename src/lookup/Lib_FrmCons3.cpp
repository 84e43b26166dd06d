/*
 * A modal dialog that lists the rows of a statement under one editable search box per column. The
 * first show loads everything: it opens the recordset, builds the columns and boxes, reads the
 * rows, sorts them, applies the stored widths and lays out the strip, the list, the scroll bar and
 * the window. Typing in a box moves the selection to the first matching row; F5 rebuilds the
 * statement with that box's condition and reloads, and restores the previous rows when nothing
 * matches. Accepting copies the chosen cells into ValorDevuelto and Valores; cancelling sets
 * Valores to null. Cerrar saves the column widths when GrabarCfg is set.
 */
#include "Lib_FrmCons3.h"

#include "BotonesConsulta.h"
#include "BusquedaIncremental.h"
#include "CeldaCantidad.h"
#include "ColumnWidthsFile.h"
#include "DisposicionLista.h"
#include "NivelStock.h"
#include "SentenciaConsulta.h"
#include "data/DB_Dll.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"
#include "shared/Teclado.h"
#include "shared/TextOrder.h"
#include "shared/Twips.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <string>

namespace {

// The source name that errors raised here carry.
const QString fuente = QStringLiteral("Lib_FrmCons3");

// Designed sizes of the controls, in twips.
constexpr double anchoInicial = 9000, altoInicial = 6600;
// The frame's size comes from BotonesConsulta, so the layout arithmetic matches the buttons it
// places.
constexpr double anchoMarco = BotonesConsulta::anchoMarco, altoMarco = BotonesConsulta::altoMarco;
constexpr double arribaCajas = 60, margenLista = 45, altoBarra = 255;
constexpr long colorFoco = 0xFFFF00, colorSinFoco = 0xFFFFFF;
// A box whose text matches no row is tinted, so that the operator sees that no row was found.
constexpr long colorSinCoincidencia = 0xC0C0FF;
// The window is never narrower than its buttons and this margin on each side.
constexpr double margenVentana = 120;

// Raises error 91 wherever an object the step needs is missing; the calling step's policy decides
// what follows.
[[noreturn]] void sinObjeto() {
    raiseError(91, QStringLiteral("Variable de objeto o bloque With no establecida"), fuente);
}

// The policy of the column building: a search box that exists from an earlier load is reused;
// any other error is shown and ends the building.
ErrorPolicy politicaColumnas() {
    // An already-loaded box is passed over so that a reload can reuse it; any other error is
    // shown, and Leave stops the column loop through p.left().
    return Handler::passOver({ErrorNumber::ObjectAlreadyLoaded}, [](const RuntimeError& e) {
        prompts().message(e.description(), QString(), Prompt::Buttons::Ok, Prompt::Icon::None);
        return OnFailure::Leave;
    });
}

// Shows the error as a critical message and leaves the procedure; Cerrar uses it, so a failed save
// also skips the clearing step after it.
ErrorPolicy avisoAlOperador() {
    return [](const RuntimeError& e) {
        prompts().message(e.description(), QStringLiteral("Aviso al Operador"), Prompt::Buttons::Ok,
                          Prompt::Icon::Critical);
        return OnFailure::Leave;
    };
}

// True only for "SI" in any letter case; any other text, including empty, is false.
bool esSi(const QString& texto) {
    return texto.compare(u"SI", Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds the widgets but loads no data; loading waits for the first show. The strip picFields_
// holds the list and the search boxes, and the horizontal scroll bar moves the strip sideways.
Lib_FrmCons3::Lib_FrmCons3(DB_Dll& db, ConfigReader leerConfiguracion, QString carpetaPrograma,
                           QWidget* parent)
    : QDialog(parent), db_(db), leer_(std::move(leerConfiguracion)),
      carpetaPrograma_(std::move(carpetaPrograma)) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(QStringLiteral("Consulta..."));
    resize(px(anchoInicial), px(altoInicial));

    picFields_ = new QWidget(this);
    picFields_->setObjectName(QStringLiteral("picFields"));
    picFields_->move(0, 0);

    listView1_ = new QTreeWidget(picFields_);
    listView1_->setObjectName(QStringLiteral("ListView1"));
    listView1_->setRootIsDecorated(false);
    listView1_->setUniformRowHeights(true);
    listView1_->setAllColumnsShowFocus(true);
    listView1_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Label editing is refused: the rows are a choice, not data to edit.
    listView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView1_->setSortingEnabled(false);
    // Columns keep the widths they are given, and the last one is not stretched to fill the list.
    listView1_->header()->setStretchLastSection(false);
    listView1_->header()->setSectionsMovable(false);
    listView1_->header()->setSectionsClickable(true);
    listView1_->header()->setSortIndicatorShown(true);
    // A section may be made as narrow as 0 here; LeerAnchos raises stored widths to
    // anchoMinimoColumna itself.
    listView1_->header()->setMinimumSectionSize(0);
    listView1_->setColumnCount(0);

    // Box 0 exists before any load, because anchoMinimoColumna and redimensionar use its height.
    crearCaja(0);

    const BotonesConsulta botones = BotonesConsulta::crear(this);
    frame1_ = botones.frame1;
    cmdAceptar_ = botones.aceptar;
    cmdCancelar_ = botones.cancelar;
    cmdNueva_ = botones.nueva;

    hScroll1_ = new QScrollBar(Qt::Horizontal, this);
    hScroll1_->setObjectName(QStringLiteral("HScroll1"));
    // The range stays 0 to 0 until CalcularAncho sets the maximum from the column widths.
    hScroll1_->setRange(0, 0);
    hScroll1_->setSingleStep(100);
    hScroll1_->setPageStep(1000);
    hScroll1_->setGeometry(0, 0, px(anchoInicial), px(altoBarra));
    // Above the strip it scrolls, which reaches down behind it.
    hScroll1_->raise();

    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar_, &QPushButton::clicked, this, [this] { cancelar(); });
    connect(cmdNueva_, &QPushButton::clicked, this, [this] { nuevaBusquedaOriginal(); });
    connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this] { aceptar(); });
    connect(listView1_->header(), &QHeaderView::sectionClicked, this,
            [this](int columna) { ordenarPorColumna(columna); });
    // The search boxes follow their columns when one is widened or the list scrolls sideways.
    connect(listView1_->header(), &QHeaderView::sectionResized, this, [this] { ubicarCajas(); });
    connect(listView1_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ubicarCajas(); });
    // The bar's value is in twips: the strip is moved left by that many twips converted to pixels.
    connect(hScroll1_, &QScrollBar::valueChanged, this, [this](int valor) {
        Procedure p(Handler::skip());
        p.step([&] { picFields_->move(-px(valor), picFields_->y()); });
    });

    // The window sees the keys before its controls (F12 anywhere).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The window may not be narrower than the button frame plus margenVentana on each side.
    setMinimumWidth(frame1_->width() + 2 * px(margenVentana));
    redimensionar();
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

int Lib_FrmCons3::px(double twips) const {
    return Twips::toPixels(twips, logicalDpiX());
}
double Lib_FrmCons3::tw(int pixels) const {
    return Twips::fromPixels(pixels, logicalDpiX());
}

// Returns null for an index with no box; every caller checks this or raises error 91.
QComboBox* Lib_FrmCons3::CmbSearch(int indice) const {
    if (indice < 0 || indice >= int(cajas_.size())) return nullptr;
    return cajas_[size_t(indice)];
}

// An index with no box gives an empty field name.
QString Lib_FrmCons3::campoDeCaja(int indice) const {
    return camposCajas_.value(indice);
}

// Returns the existing box for an index already made, so a reload reuses the boxes. A new box adds
// an entry to camposCajas_ and to sinCoincidencia_ too, which keeps the three lists the same
// length and indexed alike. The lambdas capture the index by value.
QComboBox* Lib_FrmCons3::crearCaja(int indice) {
    if (indice < int(cajas_.size())) return cajas_[size_t(indice)];
    auto* caja = new QComboBox(picFields_);
    caja->setObjectName(QStringLiteral("CmbSearch%1").arg(indice));
    caja->setEditable(true);
    // The boxes are typed into, never collected from: Enter must not add the text as an entry.
    caja->setInsertPolicy(QComboBox::NoInsert);
    caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    caja->move(0, px(arribaCajas));
    caja->installEventFilter(this);
    if (caja->lineEdit()) caja->lineEdit()->installEventFilter(this);
    // Each new box follows the previous one in the tab order.
    if (!cajas_.empty()) QWidget::setTabOrder(cajas_.back(), caja);
    cajas_.push_back(caja);
    camposCajas_.append(QString());
    sinCoincidencia_.append(false);
    connect(caja, &QComboBox::editTextChanged, this,
            [this, indice] { busquedaIncremental(indice); });
    connect(caja, &QComboBox::activated, this, [this, indice] { busquedaIncremental(indice); });
    pintarCaja(indice);
    return caja;
}

// Events arrive from the combo box or from its line edit, so either one maps to the box's index;
// -1 means neither.
int Lib_FrmCons3::indiceDeCaja(QObject* objeto) const {
    for (size_t i = 0; i < cajas_.size(); ++i) {
        if (objeto == cajas_[i] || objeto == cajas_[i]->lineEdit()) return int(i);
    }
    return -1;
}

bool Lib_FrmCons3::sinCoincidencia(int indice) const {
    return sinCoincidencia_.value(indice, false);
}

// The no-match tint wins over the focus colour, so a box still shows a failed match while it is
// being typed in.
void Lib_FrmCons3::pintarCaja(int indice) {
    QComboBox* caja = CmbSearch(indice);
    if (!caja) return;
    const long color = sinCoincidencia(indice)  ? colorSinCoincidencia
                       : indice == cajaConFoco_ ? colorFoco
                                                : colorSinFoco;
    QPalette paleta = caja->palette();
    paleta.setColor(QPalette::Base, NivelStock::aQColor(color));
    caja->setPalette(paleta);
    if (caja->lineEdit()) caja->lineEdit()->setPalette(paleta);
}

void Lib_FrmCons3::marcarSinCoincidencia(int indice, bool sin) {
    // Nothing is repainted for an index out of range or when the mark does not change.
    if (indice < 0 || indice >= sinCoincidencia_.size() || sinCoincidencia_[indice] == sin) return;
    sinCoincidencia_[indice] = sin;
    pintarCaja(indice);
}

void Lib_FrmCons3::avisarUnaVez(const QString& clave, const QString& texto) {
    // avisos_ is the component's record lent through setAvisos, so warnings are counted across
    // dialogs.
    if (!avisos_->primeraVez(clave)) return;
    prompts().message(texto, QStringLiteral("Aviso al operador"), Prompt::Buttons::Ok,
                      Prompt::Icon::Exclamation);
}

// cargado_ makes only the first show load; a later show keeps the rows as they are.
void Lib_FrmCons3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (cargado_) return;
    cargado_ = true;
    cargar();
    if (QComboBox* caja = CmbSearch(0)) caja->setFocus();
}

// Loads or reloads the list. F5 and "Nueva Busqueda" call it again with a new SQL, so every step
// is written to run more than once.
void Lib_FrmCons3::cargar() {
    Procedure p(Handler::report(QStringLiteral("FORM_LOAD")));
    // Article mode, which turns on stock colours and F12, comes from the statement containing
    // "articulos" in any case.
    p.step([&] { modoArticulos_ = SQL.contains(u"articulos", Qt::CaseInsensitive); });
    p.step([&] {
        Valores = newCollection();
        Cantidades = newCollection();
    });
    p.step([&] {
        listView1_->clear();
        // New rows: what a box found or missed among the old ones no longer holds.
        for (int i = 0; i < sinCoincidencia_.size(); ++i)
            marcarSinCoincidencia(i, false);
    });
    p.step([&] {
        // Every load puts one more space in front of the statement and of the kept parts alike, so
        // the two stay in step.
        SQL = u' ' + SQL;
        if (partes_) partes_->base.prepend(u' ');
    });
    p.step([&] { tablaConsulta_ = SentenciaConsulta::tablaDeSentencia(SQL); });
    p.step([&] {
        // The statement is recorded as the original only on the first load; "Nueva Busqueda" goes
        // back to it.
        if (sentenciaOriginal_.isEmpty()) sentenciaOriginal_ = SQL;
        sentenciaActual_ = SQL;
    });
    ado::Recordset rs;
    p.step([&] {
        db_.AbrirRecordset(SQL, rs, {}, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    });
    // A statement the server refused was reported by the open: the list stays empty rather
    // than every step after it reporting the closed recordset again.
    const bool abierto = rs.State() == ado::adStateOpen;
    // Kept for nuevaBusqueda, which tells whether an empty list came from a refused statement.
    abierta_ = abierto;
    // The check boxes come with the rows (a row shows one once it has a check state).
    if (abierto) p.step([&] { Encolumnar(rs); });
    if (abierto) p.step([&] { Leer(rs); });
    // With OrdenarPorLwv, each load sorts again by the first column, ascending. Without it, rows
    // are reordered only after the operator has clicked a header, and then by that column.
    p.step([&] {
        if (OrdenarPorLwv) {
            ordenada_ = true;
            columnaOrden_ = 0;
            descendente_ = false;
        }
        ordenar();
    });
    // The platform's list starts with its first row selected.
    p.step([&] {
        if (listView1_->topLevelItemCount() > 0)
            listView1_->setCurrentItem(listView1_->topLevelItem(0));
    });
    // buscando_ is set only during a load started by F5, so the caller's filter is typed in only
    // on the first load and on "Nueva Busqueda".
    p.step([&] {
        // The caller's text starts the lookup; after F5 the box stays as the search left it.
        if (!buscando_ && !FiltroInicial.trimmed().isEmpty())
            CmbSearch(0)->setEditText(FiltroInicial);
    });
    p.step([&] { db_.CierraRecordset(rs); });
    // Stored widths are applied before CalcularAncho, because the layout is computed from the
    // final column widths.
    p.step([&] {
        LeerAnchos();
        CalcularAncho();
    });
    p.step([&] { util_.PrepareForm(this, false); });
}

// One column and one search box per field. Each column starts wide enough for DefinedSize letters
// "X", clamped to 0 through 60 characters (a field of 200 gets 60), and never narrower than
// anchoMinimoColumna.
void Lib_FrmCons3::Encolumnar(ado::Recordset& rs) {
    Procedure p(politicaColumnas());
    p.step([&] { listView1_->setColumnCount(0); });
    const long campos = p.value<long>([&] { return rs.FieldCount(); }, 0);
    // Price headers are renamed only for the article views named here: a field PRECIO1 to PRECIO8
    // takes the text of NOM_PCLASE1 to NOM_PCLASE8.
    const bool conPrecios = SQL.contains(u"V_MA_ARTICULOS", Qt::CaseInsensitive) ||
                            SQL.contains(u"STK_MA_ARTICULOS", Qt::CaseInsensitive);
    const QFontMetrics metricas(font());
    const int minimo = anchoMinimoColumna();
    for (long d = 0; d < campos && !p.left(); ++d) {
        long x = 0;
        QString nombre;
        p.step([&] {
            x = std::clamp<long>(rs.Fields(d).DefinedSize(), 0, 60);
            nombre = rs.Fields(d).Name();
        });
        p.step([&] {
            // The box for field d is created or reused, then remembers the field name that F5
            // searches on.
            QComboBox* caja = crearCaja(int(d));
            camposCajas_[int(d)] = nombre;
            caja->setVisible(true);
        });
        QString encabezado = nombre;
        p.step([&] {
            if (!conPrecios) return;
            for (int clase = 1; clase <= 8; ++clase) {
                if (nombre.compare(QStringLiteral("PRECIO%1").arg(clase), Qt::CaseInsensitive) ==
                    0) {
                    QString aux;
                    encabezado = leer_(QStringLiteral("NOM_PCLASE%1").arg(clase), aux);
                }
            }
        });
        p.step([&] {
            const int columna = listView1_->columnCount();
            listView1_->setColumnCount(columna + 1);
            listView1_->headerItem()->setText(columna, encabezado);
            // A header wider than its column is cut; the whole of it shows on the pointer.
            listView1_->headerItem()->setToolTip(columna, encabezado);
            listView1_->setColumnWidth(
                columna, std::max(metricas.horizontalAdvance(QString(int(x), u'X')), minimo));
        });
    }
    // Later boxes follow the first one in the tab order, then the list.
    if (!cajas_.empty()) QWidget::setTabOrder(cajas_.back(), listView1_);
}

// Reads each row into the list. A missing field (ItemNotFound), such as an absent stock column,
// skips only its own step; any other error is reported under FORM_LOAD.
void Lib_FrmCons3::Leer(ado::Recordset& rs) {
    Procedure p(Handler::passOver({ErrorNumber::ItemNotFound},
                                  Handler::report(QStringLiteral("FORM_LOAD"))));
    // A recordset at BOF has no rows, and the list stays empty.
    if (p.value<bool>([&] { return rs.BOF(); }, true) || p.left()) return;
    const long campos = p.value<long>([&] { return rs.FieldCount(); }, 0);
    while (!p.left() && !p.value<bool>([&] { return rs.Eof(); }, true)) {
        // Each row starts without a colour, so a row whose stock cannot be read never takes
        // the colour of the row before it.
        Variant color;
        if (modoArticulos_) {
            p.step([&] {
                const Currency punto = NivelStock::cantidad(
                    util_.NullToEmpty(rs.Fields(QStringLiteral("PUNTOPEDIDO")).Value()));
                const Currency stock = NivelStock::cantidad(
                    util_.NullToEmpty(rs.Fields(QStringLiteral("Stock")).Value()));
                color = NivelStock::color(NivelStock::nivel(punto, stock), StkNivel1, StkNivel2,
                                          StkNivel3, StkNivel4);
            });
        }
        QTreeWidgetItem* fila = nullptr;
        p.step([&] {
            fila = new QTreeWidgetItem(listView1_);
            // The first column is trimmed, while the others go through FitToWidth.
            fila->setText(0, util_.NullToEmpty(rs.Fields(0).Value()).toString().trimmed());
            if (CheckBoxes) fila->setCheckState(0, Qt::Unchecked);
        });
        if (CheckBoxes && fila) {
            p.step([&] {
                // A row starts checked when its CampoDevuelto value occurs anywhere in
                // ValoresDefault, ignoring case.
                const QString valor = rs.Fields(CampoDevuelto).Value().toDisplayString().trimmed();
                if (!ValoresDefault.isEmpty() &&
                    ValoresDefault.contains(valor, Qt::CaseInsensitive)) {
                    fila->setCheckState(0, Qt::Checked);
                }
            });
        }
        for (long i = 1; i < campos && fila; ++i) {
            p.step([&] {
                fila->setText(int(i),
                              util_.FitToWidth(util_.NullToEmpty(rs.Fields(i).Value()).toString()));
            });
        }
        // Colour and bold are applied only when MuestraStock is "SI", the list is in article mode
        // and a colour was computed; a failure here is skipped and leaves the row plain.
        if (fila && esSi(MuestraStock) && modoArticulos_ &&
            !color.toDisplayString().trimmed().isEmpty()) {
            Procedure ignorar(Handler::skip());
            ignorar.step([&] {
                const QColor qcolor = NivelStock::aQColor(util_.ToLong(color.toDisplayString()));
                QFont negrita = listView1_->font();
                negrita.setBold(true);
                for (int c = 0; c < listView1_->columnCount(); ++c) {
                    fila->setForeground(c, qcolor);
                    fila->setFont(c, negrita);
                }
            });
        }
        p.step([&] { rs.MoveNext(); });
    }
}

// Sorts the rows by the text of columnaOrden_. All rows are taken out of the list, sorted as
// collation keys and put back, and then the current row is selected and shown again. When either
// text has no key, the two texts are compared directly.
void Lib_FrmCons3::ordenar() {
    if (!ordenada_) return;
    listView1_->header()->setSortIndicator(columnaOrden_,
                                           descendente_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The rows go in the operator's language order, as the contacts grid sorts them (Álvarez
    // among the A's, Ñ after N), each text turned into its collation key once.
    struct Fila {
        QTreeWidgetItem* item;
        QString texto;
        std::string clave;
        bool conClave;
    };
    QTreeWidgetItem* actual = filaSeleccionada();
    const QList<QTreeWidgetItem*> items = listView1_->invisibleRootItem()->takeChildren();
    const TextOrder orden;
    std::vector<Fila> filas;
    filas.reserve(size_t(items.size()));
    for (QTreeWidgetItem* item : items) {
        Fila f{item, item->text(columnaOrden_), {}, false};
        f.conClave = orden.appendKey(f.texto, f.clave);
        filas.push_back(std::move(f));
    }
    const auto antes = [&](const Fila& a, const Fila& b) {
        // Comparing the prepared keys avoids collating the two texts again on every comparison.
        if (a.conClave && b.conClave) return a.clave < b.clave;
        return orden.compare(a.texto, b.texto) < 0;
    };
    // Equal texts keep their order either way.
    if (descendente_)
        std::stable_sort(filas.begin(), filas.end(),
                         [&](const Fila& a, const Fila& b) { return antes(b, a); });
    else
        std::stable_sort(filas.begin(), filas.end(), antes);
    QList<QTreeWidgetItem*> ordenadas;
    ordenadas.reserve(items.size());
    for (const Fila& f : filas)
        ordenadas.append(f.item);
    listView1_->addTopLevelItems(ordenadas);
    if (actual) {
        listView1_->setCurrentItem(actual);
        listView1_->scrollToItem(actual);
    }
}

// Applies the widths stored for this table. tablaConsulta_ becomes the widths table name here, and
// Cerrar saves under that name. A column with no stored width keeps the width Encolumnar gave it.
void Lib_FrmCons3::LeerAnchos() {
    const ColumnWidthsFile archivo(carpetaPrograma_);
    tablaConsulta_ = ColumnWidthsFile::tablaDeAnchos(tablaConsulta_);
    const int columnas = listView1_->columnCount();
    const ColumnWidthsFile::Lectura lectura = archivo.LeerAnchos(tablaConsulta_, columnas);
    const auto anchos = lectura.anchosFinales(columnas);
    // A stored width too narrow to read the column or to type in its box (0, say) is raised.
    const int minimo = anchoMinimoColumna();
    bool angostas = false;
    for (int i = 0; i < anchos.size(); ++i) {
        if (!anchos[i]) continue;
        int ancho = px(*anchos[i]);
        // Example: a stored 0 becomes the minimum width and sets angostas, so the operator is told
        // once about this file and table.
        if (ancho < minimo) {
            ancho = minimo;
            angostas = true;
        }
        listView1_->setColumnWidth(i, ancho);
    }
    // Keyed by file path and case-folded table name, so each warning is given once per file and
    // table.
    const QString clave = archivo.rutaArchivo() + u'|' + tablaConsulta_.toCaseFolded();
    // A reading that merely ran out of widths is not reported; only a damaged line is.
    if (lectura.detenida && lectura.danada) {
        avisarUnaVez(QStringLiteral("anchos dañados|") + clave,
                     lectura.motivo +
                         QStringLiteral(" Esa columna y las siguientes se muestran con su ancho "
                                        "calculado. Para no ver más este aviso, corrija o borre "
                                        "esa línea del archivo."));
    }
    if (angostas) {
        avisarUnaVez(
            QStringLiteral("anchos angostos|") + clave,
            QStringLiteral("El archivo de anchos %1 guarda para %2 columnas demasiado angostas "
                           "para leerlas; se muestran con el ancho mínimo. Para no ver más este "
                           "aviso, borre la línea de %2 de ese archivo.")
                .arg(archivo.rutaArchivo(), tablaConsulta_));
    }
}

// The larger of four letters and the width box 0 needs: its height, for the arrow, plus four
// letters plus 50 twips. Without a box, the height part counts as 0.
int Lib_FrmCons3::anchoMinimoColumna() const {
    // Four letters, and a search box with room for its arrow (about as wide as the box is
    // high) and four letters.
    const int letra = QFontMetrics(font()).horizontalAdvance(u'X');
    const QComboBox* caja = CmbSearch(0);
    const int conCaja = (caja ? caja->sizeHint().height() : 0) + 4 * letra + px(50);
    return std::max(4 * letra, conCaja);
}

// Takes a column number from 1, as Cerrar passes it, and returns the width in twips.
double Lib_FrmCons3::anchoColumna(int columna) const {
    return tw(listView1_->header()->sectionSize(columna - 1));
}

void Lib_FrmCons3::CalcularAncho() {
    QList<double> columnas;
    for (int i = 0; i < listView1_->columnCount(); ++i)
        columnas.append(tw(listView1_->header()->sectionSize(i)));
    const QScreen* pantalla = screen();
    // Without a screen, 1024 pixels is taken as the screen width.
    const double anchoPantalla = tw(pantalla ? pantalla->geometry().width() : 1024);
    const DisposicionLista::Anchos a = DisposicionLista::calcularAncho(columnas, anchoPantalla);
    // The boxes are placed first, then the list, strip, bar and window take the computed widths;
    // redimensionar then fits them to the new window size.
    ubicarCajas();
    listView1_->resize(px(a.lista), listView1_->height());
    picFields_->resize(px(a.franja), picFields_->height());
    hScroll1_->resize(px(a.barra), hScroll1_->height());
    hScroll1_->setMaximum(a.maximoBarra);
    resize(px(a.ventana), height());
    redimensionar();
}

// Each box starts at the column's position in the viewport, offset by the list's frame, and is 50
// twips narrower than its column, never less than 0.
void Lib_FrmCons3::ubicarCajas() {
    // Each box stands over its column as the list shows it now: widened, or scrolled sideways.
    const QHeaderView* encabezado = listView1_->header();
    const int borde = listView1_->x() + listView1_->frameWidth();
    for (int i = 0; i < listView1_->columnCount(); ++i) {
        QComboBox* caja = CmbSearch(i);
        if (!caja) continue;
        caja->setGeometry(borde + encabezado->sectionViewportPosition(i), px(arribaCajas),
                          std::max(encabezado->sectionSize(i) - px(50), 0),
                          caja->sizeHint().height());
    }
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    redimensionar();
}

// Recomputes the heights and positions for the current window size. Failures are skipped, so a
// partial layout never stops a resize.
void Lib_FrmCons3::redimensionar() {
    Procedure p(Handler::skip());
    p.step([&] {
        const QComboBox* caja0 = CmbSearch(0);
        // The list starts below box 0: the boxes' top, plus the box's height, plus margenLista.
        const int arribaLista =
            px(arribaCajas) + (caja0 ? caja0->sizeHint().height() : 0) + px(margenLista);
        const DisposicionLista::Medidas m =
            DisposicionLista::alRedimensionar(tw(height()), tw(width()), tw(frame1_->height()),
                                              tw(frame1_->width()), tw(hScroll1_->height()));
        picFields_->resize(picFields_->width(), px(m.altoFranja));
        listView1_->setGeometry(0, arribaLista, listView1_->width(), std::max(px(m.altoLista), 0));
        picFields_->resize(std::max(px(m.anchoFranja), 0), picFields_->height());
        listView1_->resize(std::max(px(m.anchoLista), 0), listView1_->height());
        frame1_->move(frame1_->x(), px(m.arribaMarco));
        hScroll1_->move(hScroll1_->x(), px(m.arribaBarra));
        hScroll1_->resize(std::max(px(m.anchoBarra), 0), hScroll1_->height());
        frame1_->move(px(m.izquierdaMarco), frame1_->y());
    });
}

// Returns the first column whose trimmed header equals the name, ignoring case, counting from 1; 0
// means there is no such column.
int Lib_FrmCons3::IndiceColumna(const QString& Columna) const {
    const QString buscada = Columna.trimmed();
    const QTreeWidgetItem* encabezado = listView1_->headerItem();
    for (int i = 0; i < listView1_->columnCount(); ++i) {
        if (encabezado->text(i).trimmed().compare(buscada, Qt::CaseInsensitive) == 0) return i + 1;
    }
    return 0;
}

// Raises 91 for a missing row and 380 for a position outside 1 to the column count.
QString Lib_FrmCons3::celda(const QTreeWidgetItem* fila, int posicion) const {
    if (!fila) sinObjeto();
    if (posicion < 1 || posicion > listView1_->columnCount()) {
        raiseError(380, QStringLiteral("El valor de la propiedad no es válido"), fuente);
    }
    return fila->text(posicion - 1);
}

// The current item counts only while it is selected, so after a failed incremental search, when
// the selection is cleared, there is no chosen row.
QTreeWidgetItem* Lib_FrmCons3::filaSeleccionada() const {
    QTreeWidgetItem* fila = listView1_->currentItem();
    return fila && fila->isSelected() ? fila : nullptr;
}

// Copies the choice into the properties and accepts. With check boxes, the CampoDevuelto cell of
// each checked row is added to Valores. Otherwise, the selected row gives one value per
// CmpsDevueltos name, in collection order, and then ValorDevuelto. With neither, the dialog still
// closes; ValorDevuelto keeps its old value and Valores stays empty.
void Lib_FrmCons3::aceptar() {
    Procedure p(Handler::report(QStringLiteral("HScroll1_Change")));
    // A column that is not in the list gives the value read before it again.
    Variant valor;
    const auto leerColumna = [&](QTreeWidgetItem* fila, const QString& nombre) {
        const int columna = IndiceColumna(nombre);
        if (columna > 0) valor = celda(fila, columna);
    };
    if (CheckBoxes) {
        p.step([&] {
            // With no returned column named, the first column's header is used.
            if (CampoDevuelto.isEmpty()) CampoDevuelto = listView1_->headerItem()->text(0);
        });
        valor = QString();
        for (int i = 0; i < listView1_->topLevelItemCount() && !p.left(); ++i) {
            p.step([&] {
                QTreeWidgetItem* fila = listView1_->topLevelItem(i);
                if (fila->checkState(0) != Qt::Checked) return;
                leerColumna(fila, CampoDevuelto);
                if (!Valores) sinObjeto();
                Valores->Add(valor);
            });
        }
    } else if (QTreeWidgetItem* fila = filaSeleccionada()) {
        valor = QString();
        if (CmpsDevueltos) {
            // The collection is indexed from 1.
            for (long i = 1; i <= CmpsDevueltos->Count() && !p.left(); ++i) {
                p.step([&] {
                    leerColumna(fila, CmpsDevueltos->Item(i).toDisplayString());
                    if (!Valores) sinObjeto();
                    Valores->Add(valor);
                });
            }
        }
        p.step([&] {
            // With no CampoDevuelto, ValorDevuelto gets the last value read for CmpsDevueltos, or
            // empty text when there was none.
            if (!CampoDevuelto.trimmed().isEmpty()) leerColumna(fila, CampoDevuelto);
        });
        p.step([&] { ValorDevuelto = valor; });
    }
    p.step([&] { QDialog::accept(); });
}

// A null Valores is how the caller tells a cancel from an accept that picked nothing.
void Lib_FrmCons3::cancelar() {
    Procedure p(Handler::skip());
    p.step([&] { ValorDevuelto = QString(); });
    p.step([&] { CmpsDevueltos = nullptr; });
    p.step([&] { Valores = nullptr; });
    p.step([&] { QDialog::reject(); });
}

// Esc and the close button also go through cancelar, so they clear the results the same way.
void Lib_FrmCons3::reject() {
    cancelar();
}

// Drops every F5 condition and reloads the statement of the first load.
void Lib_FrmCons3::nuevaBusquedaOriginal() {
    Procedure p(Handler::skip());
    p.step([&] {
        SQL = sentenciaOriginal_;
        partes_.reset();
    });
    p.step([&] { cargar(); });
    p.step([&] { CmbSearch(0)->setFocus(); });
}

// Saves the widths only when GrabarCfg is set. A failed save is shown to the operator and stops
// the steps after it.
void Lib_FrmCons3::Cerrar() {
    Procedure p(avisoAlOperador());
    p.step([&] {
        if (!GrabarCfg) return;
        QList<double> anchos;
        for (int i = 1; i <= listView1_->columnCount(); ++i)
            anchos.append(anchoColumna(i));
        // Widths are read in column order from 1 and saved under the widths table name set by
        // LeerAnchos.
        ColumnWidthsFile(carpetaPrograma_).GrabarAnchos(tablaConsulta_, anchos);
    });
    p.step([&] { listView1_->clear(); });
}

// Selects the first row whose cell in this box's column matches the box's text.
void Lib_FrmCons3::busquedaIncremental(int indice) {
    Procedure p(Handler::skip());
    p.step([&] {
        // Box i searches column i + 1, since celda counts columns from 1: box 2 reads column 3.
        const int columna = int(util_.ToLong(QString::number(indice))) + 1;
        QStringList celdas;
        for (int i = 0; i < listView1_->topLevelItemCount(); ++i) {
            celdas.append(celda(listView1_->topLevelItem(i), columna));
        }
        const QString texto = CmbSearch(indice)->currentText();
        const int encontrada = BusquedaIncremental::enLista(celdas, texto);
        // A text no row begins with leaves no row chosen, so that Enter cannot pick a row the
        // operator did not ask for; the box says so by its colour.
        marcarSinCoincidencia(indice, encontrada < 0 && !texto.trimmed().isEmpty());
        if (encontrada < 0) {
            if (sinCoincidencia(indice)) {
                listView1_->clearSelection();
                listView1_->setCurrentItem(nullptr);
            }
            return;
        }
        QTreeWidgetItem* fila = listView1_->topLevelItem(encontrada);
        listView1_->setCurrentItem(fila);
        listView1_->scrollToItem(fila);
    });
}

// F5 in a box. The box's field and text become a new condition and the list is reloaded. When that
// load shows no rows, the previous statement, parts and order come back, the list is loaded again
// and the text is returned to the box.
void Lib_FrmCons3::nuevaBusqueda(int indice) {
    Procedure p(Handler::skip());
    QComboBox* caja = CmbSearch(indice);
    SentenciaConsulta::NuevaBusqueda nb;
    bool hecha = false;
    p.step([&] {
        const SentenciaConsulta::Partes partes =
            partes_ ? *partes_ : SentenciaConsulta::partesDe(SQL, sentenciaActual_);
        nb = SentenciaConsulta::nuevaBusquedaLista(partes, campoDeCaja(indice), caja->currentText(),
                                                   CfgUsaConsultaLIKE);
        hecha = true;
    });
    // When building the new statement failed, nothing was changed and there is nothing to load.
    if (!hecha) return;
    // The rows shown now, to come back to when the search finds nothing: a condition that
    // matches no row would otherwise stay under every later search.
    const QString sentenciaAnterior = sentenciaActual_;
    const std::optional<SentenciaConsulta::Partes> partesAnteriores = partes_;
    const QString ordenAnterior = clausulaOrden_;
    p.step([&] {
        clausulaOrden_ = nb.partes.orden;
        partes_ = nb.partes;
        // Without LIKE, the box shows the text the search used.
        if (!CfgUsaConsultaLIKE) caja->setEditText(nb.textoCaja);
        SQL = nb.sql;
    });
    const QString buscado = caja->currentText();
    buscando_ = true;
    // The guard clears buscando_ on every way out of this function, including the early returns.
    const auto fin = qScopeGuard([this] { buscando_ = false; });
    // Emptying the box also runs the incremental search with empty text, which clears its no-match
    // mark before the load.
    p.step([&] { caja->setEditText(QString()); });
    p.step([&] { sentenciaActual_ = SQL; });
    p.step([&] { cargar(); });
    // Rows were found: the search stays in force and the box stays empty.
    if (listView1_->topLevelItemCount() > 0) return;
    const bool rechazada = !abierta_;
    p.step([&] {
        SQL = sentenciaAnterior;
        partes_ = partesAnteriores;
        clausulaOrden_ = ordenAnterior;
        sentenciaActual_ = SQL;
    });
    p.step([&] { cargar(); });
    // The text stays, chosen whole, for the operator to mend or to type over.
    p.step([&] {
        caja->setEditText(buscado);
        if (caja->lineEdit()) caja->lineEdit()->selectAll();
    });
    // A statement the server refused was reported by the load.
    if (!rechazada) {
        // The hint about "Nueva Busqueda" is added only when a previous search had already
        // narrowed the rows.
        p.step([&] { decirSinFilas(buscado, campoDeCaja(indice), partesAnteriores.has_value()); });
    }
}

void Lib_FrmCons3::decirSinFilas(const QString& buscado, const QString& campo, bool angostada) {
    // The wildcard offered matches the mode: "%" with LIKE, "*" otherwise.
    const QString comodin = CfgUsaConsultaLIKE ? QStringLiteral("%") : QStringLiteral("*");
    QString texto = QStringLiteral("La búsqueda de \"%1\" en %2 no encontró ninguna fila; se "
                                   "muestran otra vez las filas anteriores.")
                        .arg(buscado.trimmed(), campo);
    // The database compares the text itself: many distinguish accents, some also case.
    texto += QStringLiteral("\nLa base de datos puede distinguir acentos y mayúsculas: escriba %1 "
                            "en lugar de una letra dudosa (por ejemplo P%1rez).")
                 .arg(comodin);
    if (angostada) {
        texto += QStringLiteral("\nPara volver a ver todas las filas, use \"Nueva Busqueda\".");
    }
    prompts().message(texto, QStringLiteral("Aviso al Operador"), Prompt::Buttons::Ok,
                      Prompt::Icon::Information);
}

// Each header click flips the direction, also when the column changes: after the first-column
// ascending sort of a load, a click on column 3 sorts it descending.
void Lib_FrmCons3::ordenarPorColumna(int columna) {
    Procedure p(Handler::skip());
    p.step([&] {
        columnaOrden_ = columna;
        descendente_ = !descendente_;
        ordenada_ = true;
        ordenar();
    });
}

bool Lib_FrmCons3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int codigo = KeyCode::fromQtKey(tecla->key());
        // F12 works from any control of the window, but only in article mode.
        if (codigo == KeyCode::F12 && modoArticulos_) {
            informarFaltante();
            return true;
        }
        if (watched == listView1_) return teclaLista(tecla, codigo);
        if (const int caja = indiceDeCaja(watched); caja >= 0) return teclaCaja(caja, codigo);
    } else if (event->type() == QEvent::FocusIn) {
        // The focused box becomes the one the list's typing keys write to, and it takes the focus
        // colour.
        if (const int caja = indiceDeCaja(watched); caja >= 0) {
            busquedaActual_ = short(caja);
            cajaConFoco_ = caja;
            pintarCaja(caja);
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (const int caja = indiceDeCaja(watched); caja >= 0) {
            if (cajaConFoco_ == caja) cajaConFoco_ = -1;
            pintarCaja(caja);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handles F5, Enter and the paging keys; any other key returns false and is typed into the box.
bool Lib_FrmCons3::teclaCaja(int indice, int codigo) {
    if (codigo == KeyCode::F5) {
        nuevaBusqueda(indice);
        return true;
    }
    // Enter picks the row the box found, as Enter in the list does; a text that found no row
    // picks nothing.
    if (codigo == KeyCode::Enter) {
        // Enter on a box marked as having no match is swallowed without accepting.
        if (!sinCoincidencia(indice)) aceptar();
        return true;
    }
    if (codigo == KeyCode::Down || codigo == KeyCode::Up || codigo == KeyCode::PageDown ||
        codigo == KeyCode::PageUp) {
        listView1_->setFocus();
        return true;
    }
    return false;
}

bool Lib_FrmCons3::teclaLista(QKeyEvent* event, int codigo) {
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // With check boxes, Space goes to the list, which toggles the row's check.
    if (codigo == KeyCode::Space && CheckBoxes) return false;
    if (codigo == KeyCode::Enter) {
        aceptar();
        return true;
    }
    // Insert, and Delete without Shift, change the quantity only when UsaCantidades is set;
    // otherwise they fall through.
    if ((codigo == KeyCode::Insert || (codigo == KeyCode::Delete && !shift)) && UsaCantidades) {
        cantidad(codigo, shift);
        return true;
    }
    // Key codes 47 through 93 are appended to the last focused box as the character with that
    // code, and the focus moves there.
    if (codigo >= 47 && codigo <= 93) {
        agregarALaCaja(QString(QChar(codigo)));
        return true;
    }
    if (codigo == KeyCode::Space) {
        agregarALaCaja(QStringLiteral(" "));
        return true;
    }
    if (codigo == KeyCode::Backspace) {
        // Backspace takes back the last character typed, as it does in the box itself.
        Procedure p(Handler::report(QStringLiteral("ListView1_KeyDown")));
        p.step([&] {
            QComboBox* caja = CmbSearch(busquedaActual_);
            if (!caja) sinObjeto();
            caja->setEditText(
                caja->currentText().chopped(std::min<qsizetype>(1, caja->currentText().size())));
            caja->setFocus();
        });
        return true;
    }
    return false;
}

// Focusing the box and changing its text starts the incremental search, which moves the selection.
void Lib_FrmCons3::agregarALaCaja(const QString& texto) {
    Procedure p(Handler::report(QStringLiteral("ListView1_KeyDown")));
    p.step([&] {
        QComboBox* caja = CmbSearch(busquedaActual_);
        if (!caja) sinObjeto();
        caja->setEditText(caja->currentText() + texto);
        caja->setFocus();
    });
}

// Changes the quantity cell of the selected row: Shift+Insert asks for a value, Insert adds one
// and Delete subtracts one. Adding checks the row and running out unchecks it, both only with
// check boxes.
void Lib_FrmCons3::cantidad(int codigo, bool shift) {
    Procedure p(Handler::report(QStringLiteral("ListView1_KeyDown")));
    QTreeWidgetItem* fila = nullptr;
    int columna = 0;
    p.step([&] {
        fila = filaSeleccionada();
        if (!fila) sinObjeto();
        columna = IndiceColumna(CeldaCantidad::encabezado());
        // Read only to check that the quantity column exists: a missing one gives 0, and celda
        // raises 380 before anything is changed.
        celda(fila, columna);
    });
    if (p.left() || !fila) return;
    const auto marcar = [&](Qt::CheckState estado) {
        if (CheckBoxes) fila->setCheckState(0, estado);
    };
    if (codigo == KeyCode::Insert && shift) {
        QString respuesta;
        p.step([&] {
            respuesta = prompts().input(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                        QStringLiteral("Carga de Datos"), celda(fila, columna));
        });
        p.step([&] {
            const double v = CeldaCantidad::valor(respuesta);
            // A zero answer (also an empty or cancelled one) leaves a zero that reads back as 0.
            fila->setText(columna - 1,
                          v != 0 ? CeldaCantidad::dosDecimales(v) : QStringLiteral("0.00"));
        });
        p.step([&] { marcar(Qt::Checked); });
    } else if (codigo == KeyCode::Insert) {
        p.step([&] { fila->setText(columna - 1, CeldaCantidad::sumarUno(celda(fila, columna))); });
        p.step([&] { marcar(Qt::Checked); });
    } else {
        p.step([&] {
            const QString nuevo = CeldaCantidad::restarUno(celda(fila, columna));
            fila->setText(columna - 1, nuevo);
            if (CeldaCantidad::agotada(nuevo)) marcar(Qt::Unchecked);
        });
    }
}

// F12: after the operator confirms, the selected article's id and description are stored as a
// stock shortage with the current date and time and the database user. A missing column gives
// empty text, and without a selected row nothing happens.
void Lib_FrmCons3::informarFaltante() {
    Procedure p(Handler::skip());
    p.step([&] {
        QTreeWidgetItem* fila = filaSeleccionada();
        if (!fila) return;
        const auto texto = [&](const QString& columna) {
            const int c = IndiceColumna(columna);
            return c > 0 ? celda(fila, c) : QString();
        };
        const QString id = texto(QStringLiteral("idarticulo"));
        const QString descripcion = texto(QStringLiteral("Descripcion"));
        const int respuesta = prompts().message(
            QStringLiteral("Desea informar el articulo ") + id.trimmed() + u' ' +
                descripcion.trimmed() + u'\n' + QStringLiteral("como un faltante de stock?"),
            QStringLiteral("Atención!"), Prompt::Buttons::YesNo, Prompt::Icon::Question);
        if (respuesta != Prompt::Yes) return;
        QString sql = SentenciaConsulta::insertFaltante(
            Variant(QDateTime::currentDateTime()).toString(), id, descripcion, db_.gUsuario);
        db_.EjecutaConsultaSQL(sql);
    });
}
