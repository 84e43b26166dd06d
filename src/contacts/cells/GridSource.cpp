/*
 * Defaults for sources that hold texts alone: every cell sorts by its text, none is Null, and
 * there is no stored value, no row store and no number column.
 */
#include "contacts/cells/GridSource.h"

#include "shared/Variant.h"

GridSource::Kind GridSource::sortKind(int, int, double&) const {
    return Kind::Text;
}

bool GridSource::isNull(int, int) const {
    return false;
}

std::optional<Variant> GridSource::storedValue(int, int) const {
    return std::nullopt;
}

const ado::RowStore* GridSource::rowStore() const {
    return nullptr;
}

bool GridSource::holdsNumbers(int) const {
    return false;
}

QString GridSource::displayText(const Variant& value) {
    return value.toDisplayString();
}
