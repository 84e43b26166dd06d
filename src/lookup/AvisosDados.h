#pragma once

#include <QSet>
#include <QString>

// What the lookup has already told the operator in this run: a damaged masks or widths file is
// told when it is first met, not at every lookup. The lookup component keeps one for its dialogs.
class AvisosDados {
public:
    // True the first time `clave` is asked for, false every time after.
    bool primeraVez(const QString& clave) {
        if (dados_.contains(clave)) return false;
        dados_.insert(clave);
        return true;
    }

private:
    QSet<QString> dados_;
};
