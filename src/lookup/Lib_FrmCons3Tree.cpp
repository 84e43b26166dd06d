/*
 * Shows a modal tree of hierarchical codes read from the statement in SQL and returns the code of
 * the selected node, or the values of every checked node. ArmarTreeVAutomatico reads all rows into
 * arbol_, and mostrarArbol mirrors each node as a widget item. items_ and the tree's node list
 * share the same indexes, and each item stores its own index under rolNodo. Typing in the search
 * box selects the first node whose text matches. F5 narrows SQL through SentenciaConsulta and goes
 * back to the previous tree when the result is empty. propagando_ keeps check-state changes made
 * by the code from cascading through itemChanged.
 */
#include "Lib_FrmCons3Tree.h"

#include "BotonesConsulta.h"
#include "NivelStock.h"
#include "SentenciaConsulta.h"
#include "data/DB_Dll.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/RuntimeError.h"
#include "shared/Teclado.h"
#include "shared/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Source name passed to raiseError by sinObjeto.
const QString fuente = QStringLiteral("Lib_FrmCons3Tree");

// Designed sizes of the controls, in twips; the window keeps them whatever its size.
constexpr double anchoVentana = 6600, altoVentana = 7200;
// The button frame's size comes from BotonesConsulta, so the layout below leaves exactly its room.
constexpr double anchoMarco = BotonesConsulta::anchoMarco, altoMarco = BotonesConsulta::altoMarco;
constexpr double margen = 60;
// Depth limit passed to descendientes: checking a node reaches its descendants this many levels
// down.
constexpr int nivelesMarcados = 3;
// The list's tint for a search box whose text matches nothing.
constexpr long colorSinCoincidencia = 0xC0C0FF;
// Item data role holding the node index, which nodoDeItem reads back.
constexpr int rolNodo = Qt::UserRole;

// The busy pointer while a long step runs, put back however the step ends.
class PunteroOcupado {
public:
    PunteroOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PunteroOcupado() { QApplication::restoreOverrideCursor(); }
    PunteroOcupado(const PunteroOcupado&) = delete;
    PunteroOcupado& operator=(const PunteroOcupado&) = delete;
};

// Raises the missing-object error. aceptar uses it when there is no chosen node or no Valores
// collection.
[[noreturn]] void sinObjeto() {
    raiseError(91, QStringLiteral("Variable de objeto o bloque With no establecida"), fuente);
}

// CampoDevuelto is matched with any case, so "codigo" and "CODIGO" pick the same branch.
bool esIgual(const QString& a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(DB_Dll& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta..."));
    // Sizes are kept in twips and converted once here through px, so the layout follows the
    // screen's DPI.
    resize(px(anchoVentana), px(altoVentana));

    picFields_ = new QWidget(this);
    picFields_->setObjectName(QStringLiteral("picFields"));
    const double anchoFranja = anchoVentana - 2 * margen;
    // The strip leaves room below it for the button frame plus two margins. Horizontally it is
    // 6600 - 2*60 = 6480 twips.
    const double altoFranja = altoVentana - altoMarco - 3 * margen;
    picFields_->setGeometry(px(margen), px(margen), px(anchoFranja), px(altoFranja));

    cmbSearch_ = new QComboBox(picFields_);
    cmbSearch_->setObjectName(QStringLiteral("CmbSearch0"));
    cmbSearch_->setEditable(true);
    // Typed text only drives the search; it is never added to the box's list.
    cmbSearch_->setInsertPolicy(QComboBox::NoInsert);
    cmbSearch_->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    cmbSearch_->setGeometry(0, 0, px(anchoFranja), cmbSearch_->sizeHint().height());

    treeV_ = new QTreeWidget(picFields_);
    treeV_->setObjectName(QStringLiteral("TreeV"));
    treeV_->setHeaderHidden(true);
    treeV_->setColumnCount(1);
    treeV_->setRootIsDecorated(true);
    treeV_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeV_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree starts one margin below the search box and fills the rest of the strip.
    const int arribaArbol = cmbSearch_->height() + px(margen);
    treeV_->setGeometry(0, arribaArbol, px(anchoFranja), px(altoFranja) - arribaArbol);

    const BotonesConsulta botones = BotonesConsulta::crear(this);
    frame1_ = botones.frame1;
    cmdAceptar_ = botones.aceptar;
    cmdCancelar_ = botones.cancelar;
    cmdNueva_ = botones.nueva;
    // The frame is centred horizontally and sits one margin above the window's bottom edge.
    frame1_->setGeometry(px((anchoVentana - anchoMarco) / 2), px(altoVentana - altoMarco - margen),
                         px(anchoMarco), px(altoMarco));

    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar_, &QPushButton::clicked, this, [this] { cancelar(); });
    connect(cmdNueva_, &QPushButton::clicked, this, [this] { nuevaBusquedaOriginal(); });
    connect(treeV_, &QTreeWidget::itemDoubleClicked, this, [this] { aceptar(); });
    // marcarDescendientes sets check states, which emit itemChanged again; the flag stops each of
    // those from starting another propagation.
    connect(treeV_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int columna) {
        if (columna == 0 && !propagando_) marcarDescendientes(item);
    });
    connect(cmbSearch_, &QComboBox::editTextChanged, this, [this] { busquedaIncremental(); });
    connect(cmbSearch_, &QComboBox::activated, this, [this] { busquedaIncremental(); });
    // Key presses reach the editable box's line edit rather than the box itself, so both are
    // filtered.
    cmbSearch_->installEventFilter(this);
    if (cmbSearch_->lineEdit()) cmbSearch_->lineEdit()->installEventFilter(this);
    treeV_->installEventFilter(this);
    // Fills the view and items_ from the default-constructed tree before any statement has run.
    mostrarArbol();
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

// The horizontal logical DPI is used for heights as well as widths.
int Lib_FrmCons3Tree::px(double twips) const {
    return Twips::toPixels(twips, logicalDpiX());
}

QTreeWidgetItem* Lib_FrmCons3Tree::itemDeNodo(int nodo) const {
    // Any index outside items_, including -1, gives null.
    return nodo >= 0 && nodo < int(items_.size()) ? items_[size_t(nodo)] : nullptr;
}

// The stored index must map back to this same item, so an item that is not one of the current
// build's items gives -1.
int Lib_FrmCons3Tree::nodoDeItem(const QTreeWidgetItem* item) const {
    if (!item) return -1;
    bool numero = false;
    const int nodo = item->data(0, rolNodo).toInt(&numero);
    return numero && itemDeNodo(nodo) == item ? nodo : -1;
}

void Lib_FrmCons3Tree::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The statement runs only on the first show. Later shows keep the tree as it is.
    if (cargado_) return;
    cargado_ = true;
    cargar();
    cmbSearch_->setFocus();
}

void Lib_FrmCons3Tree::cargar() {
    Procedure p(Handler::report(QStringLiteral("FORM_LOAD")));
    // Only the first SQL seen is kept as the original, so nuevaBusquedaOriginal can return to it
    // after searches replace SQL.
    if (sentenciaOriginal_.isEmpty()) sentenciaOriginal_ = SQL;
    p.step([&] { Valores = newCollection(); });
    // The empty tree is shown before building, so a failed build does not leave the previous
    // statement's tree on screen.
    p.step([&] {
        arbol_ = ArbolCodigos();
        mostrarArbol();
    });
    p.step([&] { ArmarTreeVAutomatico(); });
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
    const PunteroOcupado ocupado;
    Procedure p(Handler::report(QStringLiteral("ArmarTreeVAutomatico")));
    arbol_ = ArbolCodigos();
    ado::Recordset rs;
    p.step([&] {
        db_.AbrirRecordset(SQL, rs, {}, ado::adOpenDynamic, ado::adLockReadOnly, -1, true);
    });
    // A refused statement was reported by the open; the tree keeps only its root.
    abierta_ = rs.State() == ado::adStateOpen;
    // The fallback true means a failing BOF/EOF check is treated as an empty result.
    const bool vacio =
        rs.State() != ado::adStateOpen || p.value<bool>([&] { return rs.BOF() && rs.Eof(); }, true);
    if (!vacio && !p.left()) {
        p.step([&] {
            // The cursor goes to the last row and back to the first before GetRows reads
            // RecordCount rows from the first row on.
            rs.MoveFirst();
            rs.MoveLast();
            rs.MoveFirst();
        });
        std::vector<std::vector<Variant>> filas;
        p.step([&] { filas = rs.GetRows(rs.RecordCount()); });
        if (!p.left()) arbol_.construir(filas, p);
    }
    // Closing runs under its own Procedure, so it is still tried after p has been left.
    Procedure cerrar(Handler::skip());
    cerrar.step([&] {
        if (rs.State() != ado::adStateClosed) rs.Close();
    });
    // The tree shows what was built, also when the building was left half way.
    mostrarArbol();
}

void Lib_FrmCons3Tree::mostrarArbol() {
    // Raised while items are rebuilt, so check-state changes made here do not propagate.
    propagando_ = true;
    treeV_->clear();
    const QList<ArbolCodigos::Nodo>& nodos = arbol_.nodos();
    items_.assign(size_t(nodos.size()), nullptr);
    // The items are made apart from the view and handed to it at once: added one by one to a
    // shown tree, each would make the view lay itself out again.
    for (int nodo = 0; nodo < nodos.size(); ++nodo) {
        // Every item is created first, because a node may list a child with a higher index than
        // its own.
        auto* item = new QTreeWidgetItem();
        item->setText(0, nodos[nodo].texto);
        item->setData(0, rolNodo, nodo);
        if (CheckBoxes) item->setCheckState(0, Qt::Unchecked);
        items_[size_t(nodo)] = item;
    }
    QStringList textos;
    textos.reserve(nodos.size());
    for (int nodo = 0; nodo < nodos.size(); ++nodo) {
        textos.append(nodos[nodo].texto);
        QList<QTreeWidgetItem*> hijos;
        hijos.reserve(nodos[nodo].hijos.size());
        for (int hijo : nodos[nodo].hijos)
            hijos.append(items_[size_t(hijo)]);
        // Children are attached in the order the tree lists them.
        items_[size_t(nodo)]->addChildren(hijos);
    }
    QList<QTreeWidgetItem*> raices;
    for (int raiz : arbol_.raices())
        raices.append(items_[size_t(raiz)]);
    treeV_->addTopLevelItems(raices);
    // Node 0 is expanded so the first level below it shows.
    if (items_[0]) items_[0]->setExpanded(true);
    // The search texts are kept in node order, so the index buscar returns is a node index.
    textos_ = BusquedaIncremental::Arbol(textos);
    propagando_ = false;
}

void Lib_FrmCons3Tree::marcarDescendientes(QTreeWidgetItem* item) {
    const int nodo = nodoDeItem(item);
    // Ignores items outside the current tree, and does nothing when check boxes are off.
    if (nodo < 0 || !CheckBoxes) return;
    propagando_ = true;
    const Qt::CheckState estado = item->checkState(0);
    for (int d : arbol_.descendientes(nodo, nivelesMarcados))
        items_[size_t(d)]->setCheckState(0, estado);
    propagando_ = false;
}

void Lib_FrmCons3Tree::busquedaIncremental() {
    Procedure p(Handler::skip());
    p.step([&] {
        const QString texto = cmbSearch_->currentText();
        const int nodo = textos_.buscar(texto);
        // A text no node begins with leaves no node chosen, as in the list, and tints the box.
        sinCoincidencia_ = nodo < 0 && !texto.isEmpty();
        pintarCaja();
        if (QTreeWidgetItem* item = itemDeNodo(nodo)) {
            treeV_->setCurrentItem(item);
            treeV_->scrollToItem(item);
        } else if (sinCoincidencia_) {
            treeV_->clearSelection();
            treeV_->setCurrentItem(nullptr);
        }
    });
}

void Lib_FrmCons3Tree::pintarCaja() {
    QPalette paleta = cmbSearch_->palette();
    // A match restores the dialog's own base colour rather than a fixed one.
    paleta.setColor(QPalette::Base, sinCoincidencia_ ? NivelStock::aQColor(colorSinCoincidencia)
                                                     : palette().color(QPalette::Base));
    cmbSearch_->setPalette(paleta);
    // The line edit paints its own background, so it gets the palette too.
    if (cmbSearch_->lineEdit()) cmbSearch_->lineEdit()->setPalette(paleta);
}

void Lib_FrmCons3Tree::nuevaBusqueda() {
    Procedure p(Handler::skip());
    SentenciaConsulta::NuevaBusqueda nb;
    bool hecha = false;
    const QString buscado = cmbSearch_->currentText();
    p.step([&] {
        clausulaOrden_.clear();
        campoCaja_ = QStringLiteral("Descripcion");
        const SentenciaConsulta::Partes partes =
            partes_ ? *partes_ : SentenciaConsulta::partesDe(SQL, SQL);
        nb = SentenciaConsulta::nuevaBusquedaArbol(partes, buscado);
        hecha = true;
    });
    // If the new statement could not be built, SQL and the tree stay untouched.
    if (!hecha) return;
    // The tree shown now, to come back to when the search finds nothing: a condition that
    // matches no code would otherwise stay under every later search.
    const QString sqlAnterior = SQL;
    // Snapshot of the whole search state, restored as one set if the narrowed tree comes back
    // empty.
    const QString sentenciaAnterior = sentenciaActual_;
    const std::optional<SentenciaConsulta::Partes> partesAnteriores = partes_;
    const QString ordenAnterior = partes_ ? partes_->orden : QString();
    p.step([&] {
        clausulaOrden_ = nb.partes.orden;
        partes_ = nb.partes;
        SQL = nb.sql;
    });
    p.step([&] { cmbSearch_->setEditText(QString()); });
    p.step([&] { sentenciaActual_ = SQL; });
    p.step([&] { cargar(); });
    // A tree with one node, its root, counts as finding nothing.
    if (arbol_.nodos().size() > 1) return;
    // Read before the reload below overwrites abierta_ with the previous statement's outcome.
    const bool rechazada = !abierta_;
    p.step([&] {
        SQL = sqlAnterior;
        sentenciaActual_ = sentenciaAnterior;
        partes_ = partesAnteriores;
        clausulaOrden_ = ordenAnterior;
    });
    p.step([&] { cargar(); });
    p.step([&] {
        // The searched text is put back and selected, so typing replaces it.
        cmbSearch_->setEditText(buscado);
        if (cmbSearch_->lineEdit()) cmbSearch_->lineEdit()->selectAll();
    });
    // A statement the server refused was reported by the building.
    if (rechazada) return;
    p.step([&] {
        QString texto = QStringLiteral("La búsqueda de \"%1\" en Descripcion no encontró ningún "
                                       "código; se muestra otra vez el árbol anterior.")
                            .arg(buscado.trimmed());
        texto += QStringLiteral("\nLa base de datos puede distinguir acentos y mayúsculas: "
                                "escriba % en lugar de una letra dudosa (por ejemplo P%rez).");
        // The hint to see the whole tree is added only when an earlier search had already narrowed
        // it.
        if (partesAnteriores) {
            texto += QStringLiteral("\nPara volver a ver el árbol entero, use \"Nueva Busqueda\".");
        }
        prompts().message(texto, QStringLiteral("Aviso al Operador"), Prompt::Buttons::Ok,
                          Prompt::Icon::Information);
    });
}

void Lib_FrmCons3Tree::nuevaBusquedaOriginal() {
    // Back to the tree as first loaded, whatever the searches since narrowed it to.
    Procedure p(Handler::skip());
    p.step([&] {
        SQL = sentenciaOriginal_;
        sentenciaActual_.clear();
        partes_.reset();
        clausulaOrden_.clear();
    });
    p.step([&] { cmbSearch_->setEditText(QString()); });
    // Builds directly rather than through cargar, so Valores keeps its collection.
    p.step([&] { ArmarTreeVAutomatico(); });
    p.step([&] { cmbSearch_->setFocus(); });
}

bool Lib_FrmCons3Tree::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == treeV_) {
        // Enter picks the chosen node, as a double click does.
        if (KeyCode::fromQtKey(static_cast<QKeyEvent*>(event)->key()) == KeyCode::Enter) {
            aceptar();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == cmbSearch_ || watched == cmbSearch_->lineEdit())) {
        const int codigo = KeyCode::fromQtKey(static_cast<QKeyEvent*>(event)->key());
        // Enter picks the node the box found; a text that found no node picks nothing.
        if (codigo == KeyCode::Enter) {
            if (!sinCoincidencia_) aceptar();
            return true;
        }
        if (codigo == KeyCode::F5) {
            nuevaBusqueda();
            return true;
        }
        // Navigation keys only move focus to the tree; this press is consumed and does not move
        // the selection.
        if (codigo == KeyCode::Down || codigo == KeyCode::Up || codigo == KeyCode::PageDown ||
            codigo == KeyCode::PageUp) {
            treeV_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Lib_FrmCons3Tree::aceptar() {
    Procedure p(Handler::report(QStringLiteral("HScroll1_Change")));
    // Reads the CampoDevuelto field of the row ExisteEnTabla found, with null turned into empty.
    const auto valorDe = [&](ado::Recordset& rs) {
        return util_.NullToEmpty(rs.Fields(CampoDevuelto).Value());
    };
    if (CheckBoxes) {
        // Nodes are taken in index order, and the loop stops once p has been left.
        for (int nodo = 0; nodo < int(items_.size()) && !p.left(); ++nodo) {
            p.step([&] {
                if (items_[size_t(nodo)]->checkState(0) != Qt::Checked) return;
                if (!Valores) sinObjeto();
                const QString c = arbol_.codigo(nodo);
                // For families and cost codes the node's code is the value itself, without its
                // surrounding blanks.
                if (esIgual(CampoDevuelto, u"IDFAMILIA") || esIgual(CampoDevuelto, u"CODIGO")) {
                    Valores->Add(c.trimmed());
                } else if (esIgual(CampoDevuelto, u"IDPOSICION")) {
                    // A position code is looked up, and only a code found in MA_POSICIONES adds a
                    // value. Any other CampoDevuelto adds nothing.
                    ado::Recordset rs;
                    if (db_.ExisteEnTabla(QStringLiteral("MA_POSICIONES"), c,
                                          QStringLiteral("IDPOSICION"), &rs, 8, QString())) {
                        Valores->Add(valorDe(rs).toString());
                    }
                }
            });
        }
    } else {
        QString c;
        p.step([&] {
            const int nodo = nodoDeItem(treeV_->currentItem());
            // A current item that is not selected counts as no choice.
            if (nodo < 0 || !treeV_->currentItem()->isSelected()) sinObjeto();
            c = arbol_.codigo(nodo);
        });
        p.step([&] {
            QString tabla, columna;
            if (esIgual(CampoDevuelto, u"IDFAMILIA")) {
                tabla = QStringLiteral("V_TA_FAMILIAS");
                columna = QStringLiteral("IDFAMILIA");
            } else if (esIgual(CampoDevuelto, u"IDPOSICION")) {
                tabla = QStringLiteral("MA_POSICIONES");
                columna = QStringLiteral("IDPOSICION");
            } else if (esIgual(CampoDevuelto, u"CODIGO")) {
                tabla = QStringLiteral("TA_CCOSTO");
                columna = QStringLiteral("CODIGO");
            } else {
                // An unknown CampoDevuelto leaves ValorDevuelto as it was.
                return;
            }
            ado::Recordset rs;
            // A code the table does not hold returns an empty string.
            ValorDevuelto = db_.ExisteEnTabla(tabla, c, columna, &rs, 8, QString())
                                ? valorDe(rs)
                                : Variant(QString());
        });
    }
    // Closes the dialog with an accepted result.
    p.step([&] { QDialog::accept(); });
}

void Lib_FrmCons3Tree::cancelar() {
    Procedure p(Handler::skip());
    // Clears both outputs, so a caller cannot mistake a cancelled lookup for a choice.
    p.step([&] { ValorDevuelto = QString(); });
    p.step([&] { Valores = nullptr; });
    p.step([&] { QDialog::reject(); });
}

void Lib_FrmCons3Tree::reject() {
    // Esc and the close box go through cancelar, so they clear the outputs too.
    cancelar();
}

void Lib_FrmCons3Tree::Cerrar() {
    // Shows the error as a critical message, then leaves the procedure.
    Procedure p([](const RuntimeError& e) {
        prompts().message(e.description(), QStringLiteral("Aviso al Operador"), Prompt::Buttons::Ok,
                          Prompt::Icon::Critical);
        return OnFailure::Leave;
    });
    p.step([&] {
        treeV_->clear();
        items_.clear();
    });
}
