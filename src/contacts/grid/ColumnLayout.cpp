/*
 * Keeps the grid's column order, widths and hidden state in an INI settings file and gives them
 * back at the next load. keep records the load-time widths as each column's own, wires the
 * header's move, resize and context-menu signals, merges the stored list with the header's columns
 * into kept_, and calls apply, which moves, sizes and hides sections by matching header text.
 * Operator drags reach changed, which captures the header and restarts a 400 ms single-shot timer
 * that calls save; setShown and reset save at once. While applying_ is set, the header signals
 * raised by apply and reset are ignored.
 */
#include "contacts/grid/ColumnLayout.h"

#include "contacts/grid/FlexGrid.h"
#include "contacts/recovery/RecoveryFile.h"
#include "shared/PrivateFiles.h"
#include "shared/RuntimeError.h"

#include <QAction>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <algorithm>

using namespace Qt::StringLiterals;

ColumnLayout::ColumnLayout(FlexGrid& grid, QObject* parent) : QObject(parent), grid_(grid) {
    restablecer = new QAction(u"Restablecer columnas"_s, this);
    restablecer->setObjectName(u"restablecerColumnas"_s);
    restablecer->setToolTip(u"Muestra todas las columnas, en el orden de la tabla y con sus "
                            u"anchos de siempre"_s);
    connect(restablecer, &QAction::triggered, this, [this] { reset(); });
    // Many widths while an edge is dragged: the file is written once it rests.
    saveLater_.setSingleShot(true);
    // Each changed restarts the timer, so save runs only after 400 ms with no further move or
    // resize.
    saveLater_.setInterval(400);
    connect(&saveLater_, &QTimer::timeout, this, [this] { save(); });
}

QString ColumnLayout::keyFor(const QString& connectionString, const QString& table) {
    // The table name is lower-cased, so two spellings of one table share an entry; database and
    // table are joined by a newline before hashing.
    const QByteArray what =
        (RecoveryFile::databaseOf(connectionString) + u'\n' + table.toLower()).toUtf8();
    // SHA-1 in hex cut to 16 characters gives a fixed-length group name under "Columnas/",
    // whatever characters the names hold.
    return u"Columnas/"_s +
           QString::fromLatin1(
               QCryptographicHash::hash(what, QCryptographicHash::Sha1).toHex().left(16));
}

void ColumnLayout::keep(const QString& settingsPath, const QString& key, int keyColumn) {
    path_ = settingsPath;
    key_ = key;
    keyColumn_ = keyColumn;
    // Taken before anything stored is applied, so these are the widths reset returns to and the
    // widths save compares against.
    ownWidths_.clear();
    for (int c = 0; c < grid_.Cols(); ++c)
        ownWidths_.push_back(grid_.ColWidth(c));
    QHeaderView* header = grid_.horizontalHeader();
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(at); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { changed(); });
    connect(header, &QHeaderView::sectionResized, this, [this] { changed(); });

    // capture first puts every current column into kept_, so columns the file never named can be
    // appended after the stored ones.
    capture();
    if (!path_.isEmpty()) {
        const QSettings settings(path_, QSettings::IniFormat);
        const QStringList stored = settings.value(key_ + u"/columnas"_s).toStringList();
        std::vector<Column> read;
        for (const QString& entry : stored) {
            const QStringList parts = entry.split(u'\t');
            // Entries without exactly three tab-separated parts are skipped; a non-numeric width
            // reads as 0, which apply leaves untouched.
            if (parts.size() != 3) continue;
            // Only the exact text "oculta" hides a column; any other third part leaves it shown.
            read.push_back({parts[0], parts[1].toInt(), parts[2] == u"oculta"_s});
        }
        if (!read.empty()) {
            // Columns the file does not name keep their place after the ones it names.
            for (const Column& now : kept_) {
                const bool named = std::any_of(read.begin(), read.end(), [&](const Column& c) {
                    return c.name.compare(now.name, Qt::CaseInsensitive) == 0;
                });
                // Example: the file names B, A and the header holds A, B, C, so kept_ becomes B,
                // A, C.
                if (!named) read.push_back(now);
            }
            kept_ = read;
        }
    }
    apply();
}

void ColumnLayout::apply() {
    // Without a key nothing is applied, and changed also ignores header signals.
    if (key_.isEmpty()) return;
    applying_ = true;
    QHeaderView* header = grid_.horizontalHeader();
    int place = 0;
    for (const Column& column : kept_) {
        int logical = -1;
        for (int c = 0; c < grid_.Cols() && logical < 0; ++c) {
            // Matched by heading, case-insensitively; the first column whose heading matches is
            // taken.
            if (grid_.TextMatrix(0, c).compare(column.name, Qt::CaseInsensitive) == 0) logical = c;
        }
        // A stored name the table no longer has takes no place, so later columns keep consecutive
        // positions.
        if (logical < 0) continue;
        // place counts only matched columns, so they fill visual positions 0, 1, 2… in kept_
        // order.
        header->moveSection(header->visualIndex(logical), place++);
        // The key column is shown even when the stored entry says hidden.
        const bool hidden = column.hidden && logical != keyColumn_;
        if (column.width > 0) {
            try {
                // A width the grid refuses is dropped so the remaining columns are still laid out.
                grid_.setColWidth(logical, column.width);
            } catch (const RuntimeError&) {
            }
        }
        grid_.setColumnHidden(logical, hidden);
        // Remembered so that setShown and capture still know the width while the section is
        // hidden.
        if (hidden) lastWidth_[column.name] = column.width;
    }
    applying_ = false;
    // The current cell never stays in a hidden column.
    if (header->isSectionHidden(grid_.Col())) {
        // Tries the next shown column to the right; shownColumn returns its argument when there is
        // none, and then the left one is used.
        const int shown = grid_.shownColumn(grid_.Col(), 1) != grid_.Col()
                              ? grid_.shownColumn(grid_.Col(), 1)
                              : grid_.shownColumn(grid_.Col(), -1);
        try {
            grid_.setCol(shown);
        } catch (const RuntimeError&) {
        }
    }
}

void ColumnLayout::capture() {
    const QHeaderView* header = grid_.horizontalHeader();
    kept_.clear();
    for (int at = 0; at < header->count(); ++at) {
        const int logical = header->logicalIndex(at);
        Column column{grid_.TextMatrix(0, logical), 0, header->isSectionHidden(logical)};
        // A hidden section's grid width is not its real one, so the remembered width is used, 0
        // when none is known.
        column.width = column.hidden ? lastWidth_.value(column.name) : grid_.ColWidth(logical);
        kept_.push_back(column);
    }
}

void ColumnLayout::changed() {
    // apply and reset set applying_ around their own moves and resizes, so those never mark the
    // layout as changed.
    if (applying_ || key_.isEmpty()) return;
    capture();
    pending_ = true;
    saveLater_.start();
}

bool ColumnLayout::save() {
    saveLater_.stop();
    // Nothing waiting, or no settings path, counts as written.
    if (!pending_ || path_.isEmpty()) return true;
    pending_ = false;
    // pending_ is already cleared, so a failure here drops the change until the next one.
    if (!PrivateFiles::settingsFile(path_)) return false;
    QSettings settings(path_, QSettings::IniFormat);
    QStringList entries;
    bool asLoaded = true;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        const Column& c = kept_[i];
        entries << c.name + u'\t' + QString::number(c.width) + u'\t' +
                       (c.hidden ? u"oculta"_s : u"visible"_s);
        // True only while every column is shown, visual position i holds the column whose heading
        // matches logical column i, and the width equals the load-time one; then the key is
        // removed rather than written.
        asLoaded = asLoaded && !c.hidden && i < ownWidths_.size() &&
                   c.name.compare(grid_.TextMatrix(0, int(i)), Qt::CaseInsensitive) == 0 &&
                   c.width == ownWidths_[i];
    }
    // Columns as the window gives them keep no entry.
    if (asLoaded)
        settings.remove(key_);
    else
        settings.setValue(key_ + u"/columnas"_s, entries);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void ColumnLayout::setShown(int column, bool shown) {
    if (column < 0 || column >= grid_.Cols()) return;
    // Refuses to hide the key column or the only column still shown, where first and last shown
    // are the same.
    if (!shown && (column == keyColumn_ || grid_.firstShownColumn() == grid_.lastShownColumn()))
        return;
    const QString name = grid_.TextMatrix(0, column);
    // Taken before hiding, while the grid still reports the real width.
    if (!shown) lastWidth_[name] = grid_.ColWidth(column);
    grid_.setColumnHidden(column, !shown);
    if (shown && grid_.columnWidth(column) == 0) {
        try {
            // Falls back to the load-time width, then to -1, which setColWidth takes as the
            // default width.
            grid_.setColWidth(column, lastWidth_.value(name, ownWidths_.size() > std::size_t(column)
                                                                 ? ownWidths_[std::size_t(column)]
                                                                 : -1));
        } catch (const RuntimeError&) {
        }
    }
    // pending_ is forced so save writes at once instead of waiting for the timer.
    capture();
    pending_ = true;
    apply(); // moves the current cell out of a column just hidden
    save();
}

void ColumnLayout::reset() {
    applying_ = true;
    QHeaderView* header = grid_.horizontalHeader();
    for (int c = 0; c < grid_.Cols(); ++c) {
        // Going up from logical 0, each move puts logical c at visual c without disturbing the
        // columns already placed before it.
        header->moveSection(header->visualIndex(c), c);
        grid_.setColumnHidden(c, false);
        if (std::size_t(c) < ownWidths_.size()) {
            try {
                grid_.setColWidth(c, ownWidths_[std::size_t(c)]);
            } catch (const RuntimeError&) {
            }
        }
    }
    applying_ = false;
    // Forgotten widths fit the reset: every column is shown at its own width.
    lastWidth_.clear();
    capture();
    pending_ = true;
    save();
}

void ColumnLayout::showMenu(const QPoint& at) {
    QHeaderView* header = grid_.horizontalHeader();
    // -1 when the click lies past the last section; then only the submenu and the reset action
    // appear.
    const int clicked = header->logicalIndexAt(at);
    QMenu menu(header);
    if (clicked >= 0) {
        QAction* hide =
            menu.addAction(u"Ocultar la columna «%1»"_s.arg(grid_.TextMatrix(0, clicked)));
        hide->setObjectName(u"ocultarColumna"_s);
        const bool key = clicked == keyColumn_;
        // Disabled for the key column and when only one column is shown.
        hide->setEnabled(!key && grid_.firstShownColumn() != grid_.lastShownColumn());
        if (key) hide->setToolTip(u"La columna clave no se puede ocultar"_s);
        connect(hide, &QAction::triggered, this, [this, clicked] { setShown(clicked, false); });
        menu.addSeparator();
    }
    QMenu* columns = menu.addMenu(u"Columnas visibles"_s);
    for (int at = 0; at < header->count(); ++at) {
        const int logical = header->logicalIndex(at);
        QAction* a = columns->addAction(grid_.TextMatrix(0, logical));
        a->setCheckable(true);
        a->setChecked(!header->isSectionHidden(logical));
        // The key column's entry stays checked and cannot be toggled.
        a->setEnabled(logical != keyColumn_);
        // Unchecking the last shown column reaches setShown, which refuses it.
        connect(a, &QAction::toggled, this,
                [this, logical](bool shown) { setShown(logical, shown); });
    }
    menu.addSeparator();
    menu.addAction(restablecer);
    // exec blocks until the menu closes; the menu and its actions are destroyed when this method
    // returns.
    menu.exec(header->mapToGlobal(at));
}
