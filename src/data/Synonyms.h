#pragma once

#include <QString>

// Points the suite's shared tables and views to their restricted "SS_" synonyms for an operator
// who is not an administrator, and removes the "@Admin_" markers with which a statement asks for
// the base table. An administrator (`gEsAdmin` true) only has the markers removed. Only the
// statement's own text changes: quoted texts, quoted names and comments stay as written. Pure
// text; raises nothing.
QString SS_TSinonimos(const QString& SQL, bool gEsAdmin);

// The statement without its "@Admin_" markers (any case), quoted texts, names and comments left
// as written.
QString withoutAdminMarkers(const QString& SQL);

// Whether `word` (any case) stands in the statement's own text, outside its quoted texts, names
// and comments.
bool mentionsOutsideQuotes(const QString& SQL, const QString& word);
