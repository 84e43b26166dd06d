/*
 * Fills a frmAcceso with the current login data, shows it through the prompts and returns the
 * fields read back, or nothing when the dialog was not closed with Aceptar. Each platform list
 * entry maps to a Dialect by its position in entries, so that array must keep the list's order.
 */
#include "QtLoginAsker.h"

#include "frmAcceso.h"
#include "shared/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

namespace {

// The platform list's entries, in its order.
constexpr ado::Dialect entries[] = {ado::Dialect::SqlServer, ado::Dialect::Oracle,
                                    ado::Dialect::SQLite, ado::Dialect::PostgreSQL};

// A platform missing from entries selects entry 0, SQL Server.
int entryOf(ado::Dialect platform) {
    const auto* found = std::find(std::begin(entries), std::end(entries), platform);
    return found == std::end(entries) ? 0 : static_cast<int>(found - std::begin(entries));
}

// An index outside the list, such as -1 when nothing is selected, falls back to SqlServer.
ado::Dialect platformAt(int entry) {
    return entry >= 0 && entry < static_cast<int>(std::size(entries)) ? entries[entry]
                                                                      : ado::Dialect::SqlServer;
}

} // namespace

std::optional<LoginData> QtLoginAsker::askLogin(const LoginData& current) {
    frmAcceso form;
    form.TxtDbName->setText(current.database);
    form.TxtServidor->setText(current.server);
    form.TxtUserId->setText(current.user);
    form.TxtUserPassword->setText(current.password);
    form.CboPlataformaDB->setCurrentIndex(entryOf(current.platform));
    form.ChkCifrado->setChecked(current.encrypted);
    prompts().execDialog(form);
    // Only form.Aceptar decides; Escape and the close button go through reject, which leaves it
    // false.
    if (!form.Aceptar) return std::nullopt;
    LoginData answer;
    answer.database = form.TxtDbName->text();
    answer.server = form.TxtServidor->text();
    answer.user = form.TxtUserId->text();
    answer.password = form.TxtUserPassword->text();
    answer.platform = platformAt(form.CboPlataformaDB->currentIndex());
    answer.encrypted = form.ChkCifrado->isChecked();
    return answer;
}
