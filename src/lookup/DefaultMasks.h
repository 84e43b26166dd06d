#pragma once

#include "lookup/MascaraConsulta.h"

#include <QList>
#include <QString>

// Appends the seven default query masks (articles, customers, suppliers, contacts, salesmen,
// technicians, maintenance) to the masks file at path, creating it when it is missing: 7 records,
// 8414 bytes for a new file. Raises RuntimeError 75 naming the path when the file cannot be
// created or written; the records written before the failure stay.
void GrabarMascarasDefault(const QString& path);

// The seven default masks as records, in the order GrabarMascarasDefault writes them; the lookup
// component is handed them to replace a damaged masks file.
QList<MascaraConsulta> MascarasDefault();
