#include "contacts/filter/FilterView.h"

#include "contacts/BusyCursor.h"
#include "contacts/load/DataControl.h"
#include "contacts/text/FilterText.h"
#include "data/DB_Dll.h"
#include "data/SqlHelpers.h"
#include "data/ado/AdoTypes.h"
#include "data/ado/Connection.h"
#include "shared/Procedure.h"
#include "shared/Prompts.h"
#include "shared/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>

namespace {

using Twips::place;

} // namespace

FilterView::FilterView(DataControl& data1, DB_Dll& db, QWidget* parent)
    : QFrame(parent), data1_(data1), db_(db) {
    setObjectName(QStringLiteral("FrmFiltro"));
    place(this, 0, 0, 8175, 4575);

    Frame3 = place(new QGroupBox(QStringLiteral("Filtros de Lectura"), this), 120, 120, 7935, 2895);
    lblFieldName =
        place(new QLabel(QStringLiteral("&Nombre del campo:"), Frame3), 120, 240, 1680, 195);
    lblOperator = place(new QLabel(QStringLiteral("O&perador:"), Frame3), 2520, 240, 1020, 195);
    lblValue = place(new QLabel(QStringLiteral("&Valor:"), Frame3), 4560, 240, 3255, 195);
    cboField = place(new QComboBox(Frame3), 120, 480, 2295, 315);
    cboOperator = place(new QComboBox(Frame3), 2520, 480, 1935, 315);
    cboValue = place(new QComboBox(Frame3), 4560, 480, 3255, 315);
    cboValue->setEditable(true);
    cboValue->setInsertPolicy(QComboBox::NoInsert);
    cboValue->setEditText(QStringLiteral("cValue"));
    cmdAnd =
        place(new QPushButton(QStringLiteral("A&gregar al criterio"), Frame3), 120, 840, 2280, 315);
    cmdOr = place(new QPushButton(QStringLiteral("&O por criterio"), Frame3), 2520, 840, 1935, 315);
    cmdGetValues = place(new QPushButton(QStringLiteral("&Lista de posibles valores"), Frame3),
                         4560, 840, 3255, 315);
    LblSql = place(new QLabel(QStringLiteral("&Sentencia SQL"), Frame3), 120, 1200, 2055, 255);
    QFont bold = LblSql->font();
    bold.setBold(true);
    LblSql->setFont(bold);
    txtCriteria = place(new QPlainTextEdit(Frame3), 120, 1440, 7695, 1335);
    txtCriteria->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCriteria->setPlainText(QStringLiteral("Where"));

    Frame2 = place(new QGroupBox(QStringLiteral("ORDEN DE LECTURA"), this), 120, 3120, 6375, 1215);
    OptOrden0 = place(new QRadioButton(QStringLiteral("Asc&endente"), Frame2), 120, 240, 1335, 255);
    OptOrden1 =
        place(new QRadioButton(QStringLiteral("&Descendente"), Frame2), 120, 600, 1335, 255);
    OptOrden0->setChecked(true);
    lstFields = place(new QListWidget(Frame2), 1680, 240, 4575, 840);
    lstFields->setSelectionMode(QAbstractItemView::MultiSelection);

    // The way back to the whole table stands between the two answers of the view.
    cmdOK = place(new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  QStringLiteral("&Aceptar"), this),
                  6600, 3120, 1455, 375);
    cmdOK->setDefault(true);
    cmdQuitar = place(new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton),
                                      QStringLiteral("&Quitar filtro"), this),
                      6600, 3540, 1455, 375);
    cmdQuitar->setToolTip(QStringLiteral("Vuelve a mostrar toda la tabla"));
    cmdCancel = place(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                      QStringLiteral("&Cancelar"), this),
                      6600, 3960, 1455, 375);

    connect(cboField, &QComboBox::activated, this, [this] { cboField_Click(); });
    connect(cmdGetValues, &QPushButton::clicked, this, [this] { cmdGetValues_Click(); });
    connect(cmdAnd, &QPushButton::clicked, this, [this] { cmdAnd_Click(); });
    connect(cmdOr, &QPushButton::clicked, this, [this] { cmdOr_Click(); });
    connect(txtCriteria, &QPlainTextEdit::textChanged, this, [this] { txtCriteria_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdQuitar, &QPushButton::clicked, this, [this] { cmdQuitar_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    nameControls();
    // Esc leaves the view as "&Cancelar" does (an open list of the value box closes first).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cmdCancel_Click(); });
    // Ctrl+Enter presses "Aceptar" from anywhere in the view, the statement box included.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* accept = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        accept->setContext(Qt::WidgetWithChildrenShortcut);
        connect(accept, &QShortcut::activated, this, [this] {
            if (cmdOK->isEnabled()) cmdOK->click();
        });
    }
}

void FilterView::nameControls() {
    // One access key for each control: the labels lead to their boxes.
    lblFieldName->setBuddy(cboField);
    lblOperator->setBuddy(cboOperator);
    lblValue->setBuddy(cboValue);
    LblSql->setBuddy(txtCriteria);
    // The boxes by their labels, not by the group's title or what they hold.
    cboField->setAccessibleName(QStringLiteral("Nombre del campo"));
    cboOperator->setAccessibleName(QStringLiteral("Operador"));
    cboValue->setAccessibleName(QStringLiteral("Valor"));
    txtCriteria->setAccessibleName(QStringLiteral("Sentencia SQL"));
    txtCriteria->setAccessibleDescription(
        QStringLiteral("El criterio del filtro; Ctrl+Intro lo aplica"));
    lstFields->setAccessibleName(QStringLiteral("Campos del orden de lectura"));
    // The statement box leaves Tab and Shift+Tab to the view, as a dialog's boxes do.
    txtCriteria->setTabChangesFocus(true);
}

void FilterView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) {
        QFrame::keyPressEvent(event);
        return;
    }
    // Enter presses the button that has the focus, else "Aceptar", as in a dialog (the statement
    // box keeps Enter for its lines).
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* pressed = focused && isAncestorOf(focused) ? focused : cmdOK;
    if (pressed->isEnabled() && pressed->isVisible()) pressed->click();
    event->accept();
}

void FilterView::Cargar_Datos() {
    cboField->clear();
    cboValue->clear();
    cboValue->setEditText(QString());
    lstFields->clear();
    ado::Recordset& rs = data1_.Recordset();
    for (long i = 0; i < rs.FieldCount(); ++i) {
        const QString entry = campo(i);
        cboField->addItem(entry);
        lstFields->addItem(entry.mid(entry.indexOf(u'.') + 1));
    }
}

QString FilterView::campo(long column) {
    ado::Field f = data1_.Recordset().Fields(column);
    const QString t =
        FilterText::ConCorchetes(f.Properties(QStringLiteral("BASETABLENAME")).toString());
    const QString c =
        FilterText::ConCorchetes(f.Properties(QStringLiteral("BASECOLUMNNAME")).toString());
    return t + u'.' + c;
}

void FilterView::cboField_Click() {
    cboValue->clear();
    cboValue->setEditText(QString());
}

void FilterView::cmdGetValues_Click() {
    try {
        if (cboValue->count() > 1) cboValue->clear();
        BusyCursor busy;
        QString f = cboField->currentText();
        const QString t = stSTF(f, 0);
        ado::Recordset rs;
        rs.Open(QStringLiteral("Select Distinct ") + f + QStringLiteral(" from ") + t, db_.gCnn(),
                ado::adOpenStatic, ado::adLockOptimistic, -1);
        while (!rs.Eof()) {
            const Variant v = rs.Fields(0).Value();
            if (!v.isNull() && !v.toString().trimmed().isEmpty()) cboValue->addItem(v.toString());
            rs.MoveNext();
        }
        rs.Close();
        cboValue->setEditText(cboValue->count() > 0 ? cboValue->itemText(0) : QString());
        cboValue->setFocus();
    } catch (const RuntimeError& e) {
        prompts().message(
            QStringLiteral("No se pudo leer la lista de posibles valores del campo.\n\n") +
                e.description(),
            QString(), Prompt::Buttons::Ok, Prompt::Icon::None);
        cboValue->setEditText(QString());
    }
}

// Both connectors skip a failing step and go on with the next one. A value its field cannot take
// is told to the operator and appends nothing.
void FilterView::appendComparison(const QString& connector) {
    Procedure p(Handler::skip());
    if (cboField->currentText().isEmpty()) return;
    long type = -1;
    QString column;
    p.step([&] {
        QString entry = cboField->currentText();
        column = StripBrackets(stSTF(entry, 1));
        type = data1_.Recordset().Fields(column).Type();
    });
    const QString value = cboValue->currentText();
    const std::optional<QString> written =
        FilterText::criterionValue(type, value, cboOperator->currentText(), db_.gCnn().dialect());
    if (!written) {
        prompts().message(QStringLiteral("El campo %1 compara %2: «%3» no lo es.\nCorrija el "
                                         "valor y vuelva a agregarlo al criterio.")
                              .arg(cboField->currentText(), FilterText::expectedValue(type), value),
                          QStringLiteral("Valor no válido"), Prompt::Buttons::Ok,
                          Prompt::Icon::Exclamation);
        cboValue->setFocus();
        return;
    }
    const QString before = txtCriteria->toPlainText();
    p.step([&] {
        if (!txtCriteria->toPlainText().isEmpty()) {
            txtCriteria->setPlainText(txtCriteria->toPlainText() + QStringLiteral("\r\n") +
                                      connector);
        }
    });
    p.step([&] {
        txtCriteria->setPlainText(txtCriteria->toPlainText() + cboField->currentText() + u' ' +
                                  cboOperator->currentText() + *written);
    });
    // The field by the grid's title for it: the builder lists data1's fields in their order.
    const long index = cboField->currentIndex();
    const QString caption = titulo && index >= 0 ? titulo(index) : QString();
    spoken_.added(before,
                  connector.trimmed() == u"Or" ? FilterWords::Connector::Or
                                               : FilterWords::Connector::And,
                  FilterWords::comparison(caption.isEmpty() ? column : caption, type,
                                          cboOperator->currentText(), value),
                  txtCriteria->toPlainText());
    p.step([&] { cboField->setFocus(); });
}

void FilterView::cmdAnd_Click() {
    appendComparison(QStringLiteral("And "));
}

void FilterView::cmdOr_Click() {
    appendComparison(QStringLiteral(" Or "));
}

void FilterView::txtCriteria_Change() {
    cmdOK->setEnabled(!txtCriteria->toPlainText().trimmed().isEmpty());
}

QString FilterView::collation() const {
    if (collation_) return *collation_;
    collation_ = QString();
    // The ICU collation of the language (all in lower case, as the dialect step leaves quoted
    // names), which PostgreSQL servers built with ICU carry.
    const QString language = QLocale().name().section(u'_', 0, 0).toLower();
    if (db_.gCnn().dialect() != ado::Dialect::PostgreSQL || language.isEmpty() || language == u"c")
        return *collation_;
    const QString name = language + QStringLiteral("-x-icu");
    try {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT collname FROM pg_collation WHERE collname = '%1'")
                    .arg(QString(name).replace(u'\'', QStringLiteral("''"))),
                db_.gCnn(), ado::adOpenStatic, ado::adLockReadOnly, -1);
        if (!rs.Eof()) collation_ = name;
        rs.Close();
    } catch (const RuntimeError&) {
        // No collation to be had: the server's own order.
    }
    return *collation_;
}

QString FilterView::sentencia() const {
    // The box keeps line breaks as LF; the criterion has always held CR LF pairs. Each line's
    // condition goes in parentheses as the buttons joined them.
    QString criterio = FilterText::criterio(
        FilterText::agrupado(txtCriteria->toPlainText().replace(u'\n', QStringLiteral("\r\n"))));
    // The find bar and the other servers' usual collations ignore letter case in a Like.
    if (db_.gCnn().dialect() == ado::Dialect::PostgreSQL)
        criterio = FilterText::likeSinMayusculas(criterio);
    // Texts in the order of the operator's language, as the grid's sorts give them, where the
    // server has that order.
    const auto ordered = [this](const QString& column) {
        const QString spanish = collation();
        if (spanish.isEmpty()) return column;
        try {
            const long type = data1_.Recordset().Fields(StripBrackets(column)).Type();
            if (ADOText(type) || type == ado::adChar)
                return column + QStringLiteral(" COLLATE \"") + spanish + u'"';
        } catch (const RuntimeError&) {
        }
        return column;
    };
    QStringList order;
    for (int i = 0; i < lstFields->count(); ++i) {
        if (lstFields->item(i)->isSelected()) order << ordered(lstFields->item(i)->text());
    }
    const QString orderList = order.join(u',');
    const QString direction =
        OptOrden0->isChecked() ? QStringLiteral(" ASC ") : QStringLiteral(" DESC ");
    QString orderBy = orderList.trimmed().isEmpty()
                          ? QString()
                          : QStringLiteral("ORDER BY ") + orderList + direction;
    // Without an order of the operator's, the rows come in the order of the key, as the whole
    // table does.
    for (int i = 0; orderBy.isEmpty() && i < lstFields->count(); ++i) {
        if (StripBrackets(lstFields->item(i)->text())
                .trimmed()
                .compare(u"id", Qt::CaseInsensitive) == 0)
            orderBy =
                QStringLiteral("ORDER BY ") + lstFields->item(i)->text() + QStringLiteral(" ASC ");
    }
    QString tables;
    QStringList fields;
    for (int i = 0; i < cboField->count(); ++i) {
        QString entry = cboField->itemText(i);
        const QString table = stSTF(entry, 0);
        // A plain substring test, as the builder has always made it.
        if (!tables.contains(table + u',', Qt::CaseInsensitive)) tables += table + u',';
        if (!cboField->itemText(i).trimmed().isEmpty()) fields << cboField->itemText(i);
    }
    if (tables.endsWith(u',')) tables.chop(1);
    return QStringLiteral("SELECT ") + fields.join(u',') + QStringLiteral(" FROM ") + tables +
           QStringLiteral(" WHERE ") + criterio + u' ' + orderBy;
}

void FilterView::AplicarFiltro() {
    const QString statement = sentencia();
    const QString previous = data1_.RecordSource();
    const QString previousCriterion = applied_;
    const std::optional<FilterWords::Terms> previousTerms = appliedTerms_;
    data1_.setRecordSource(statement);
    applied_ = FilterText::criterio(
        FilterText::agrupado(txtCriteria->toPlainText().replace(u'\n', QStringLiteral("\r\n"))));
    appliedTerms_ = spoken_.termsOf(txtCriteria->toPlainText());
    try {
        data1_.Refresh();
    } catch (const RuntimeError&) {
        // A rejected statement must not stay behind for the next reload (a deletion's).
        data1_.setRecordSource(previous);
        applied_ = previousCriterion;
        appliedTerms_ = previousTerms;
        throw;
    }
}

std::optional<QString> FilterView::palabrasAplicadas() const {
    if (!filtered() || !appliedTerms_) return std::nullopt;
    return FilterWords::joined(*appliedTerms_);
}

void FilterView::QuitarFiltro() {
    const QString previous = data1_.RecordSource();
    data1_.setRecordSource(table);
    try {
        data1_.Refresh();
    } catch (const RuntimeError&) {
        data1_.setRecordSource(previous);
        throw;
    }
    applied_.clear();
    appliedTerms_.reset();
}

bool FilterView::filtered() const {
    return data1_.RecordSource().compare(table, Qt::CaseInsensitive) != 0;
}

void FilterView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    cmdQuitar->setEnabled(filtered());
    // The keys start at the field, the builder's first step.
    cboField->setFocus(Qt::OtherFocusReason);
}

void FilterView::reloadAndClose(const std::function<void()>& reload, const QString& what,
                                const std::function<bool()>& stay) {
    try {
        BusyCursor busy;
        if (beforeReload && !beforeReload()) return;
        reload();
    } catch (const RuntimeError& e) {
        // The database's own text is often English: the first line says what failed. A lost
        // connection is no rejection of the statement, and its own message says so in Spanish.
        const QString first =
            e.number() == ado::adErrInvalidConnection ? what.left(what.indexOf(u':')) + u'.' : what;
        prompts().message(first + QStringLiteral("\n\n") + e.description(), QString(),
                          Prompt::Buttons::Ok, Prompt::Icon::None);
        return;
    }
    if (stay && stay()) return;
    if (closed) closed();
}

void FilterView::cmdOK_Click() {
    // A filter that finds nothing says so, and the view stays for the operator to correct it.
    const auto foundNothing = [this] {
        if (data1_.Loading() || data1_.RowsRead() > 0) return false;
        QString text = QStringLiteral("Ninguna fila cumple el filtro.");
        if (FilterText::likeSinComodin(applied_)) {
            text += QStringLiteral("\n\nLike compara con el texto entero. Para buscar una parte, "
                                   "use %: Like 'cor%' encuentra los textos que empiezan con "
                                   "«cor», y Like '%cor%' los que lo contienen.");
        }
        prompts().message(text, QStringLiteral("Filtro"), Prompt::Buttons::Ok,
                          Prompt::Icon::Information);
        return true;
    };
    reloadAndClose([this] { AplicarFiltro(); },
                   QStringLiteral("No se pudo aplicar el filtro: la base de datos no aceptó la "
                                  "sentencia."),
                   foundNothing);
}

bool FilterView::narrow(const QString& condition, const QString& words) {
    // The statement names its fields and its order from the lists the view fills.
    if (cboField->count() == 0) {
        try {
            Cargar_Datos();
        } catch (const RuntimeError&) {
        }
    }
    const QString box = txtCriteria->toPlainText();
    const FilterWords::Criterion spokenBox = spoken_;
    const QString before = criterioAplicado();
    const QString wanted =
        before.isEmpty() ? condition : before + QStringLiteral("\nAnd ") + condition;
    // The words of the filter of before, when it had them, and then the new condition's.
    const std::optional<FilterWords::Terms> termsBefore =
        before.isEmpty() ? std::optional(FilterWords::Terms{}) : appliedTerms_;
    std::optional<FilterWords::Terms> terms = termsBefore;
    if (terms) terms->push_back({FilterWords::Connector::And, words});
    txtCriteria->setPlainText(wanted);
    spoken_.set(wanted, terms);
    bool nothing = false;
    // A condition taken from a cell that finds nothing brings the rows shown before back.
    const auto foundNothing = [&] {
        if (data1_.Loading() || data1_.RowsRead() > 0) return false;
        nothing = true;
        prompts().message(QStringLiteral("Ninguna fila cumple el filtro:\n%1\n\nLa grilla vuelve a "
                                         "mostrar las filas de antes.")
                              .arg(applied_),
                          QStringLiteral("Filtro"), Prompt::Buttons::Ok, Prompt::Icon::Information);
        txtCriteria->setPlainText(before);
        spoken_.set(before, termsBefore);
        try {
            if (before.isEmpty())
                QuitarFiltro();
            else
                AplicarFiltro();
        } catch (const RuntimeError& e) {
            prompts().message(
                QStringLiteral("No se pudieron volver a leer las filas de antes.\n\n") +
                    e.description(),
                QStringLiteral("Filtro"), Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
        }
        return false;
    };
    const QString grouped = FilterText::criterio(
        FilterText::agrupado(QString(wanted).replace(u'\n', QStringLiteral("\r\n"))));
    reloadAndClose([this] { AplicarFiltro(); },
                   QStringLiteral("No se pudo aplicar el filtro: la base de datos no aceptó la "
                                  "sentencia."),
                   foundNothing);
    const bool applied = !nothing && criterioAplicado() == grouped;
    // The box keeps what the operator had in it unless the filter changed.
    if (!applied) {
        txtCriteria->setPlainText(box);
        spoken_ = spokenBox;
    }
    return applied;
}

void FilterView::cmdQuitar_Click() {
    reloadAndClose([this] { QuitarFiltro(); },
                   QStringLiteral("No se pudo volver a leer la tabla completa."));
}

void FilterView::cmdCancel_Click() {
    if (closed) closed();
}
