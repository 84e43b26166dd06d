#include "contacts/TaskProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The dialog is a child of the window for placement, so the window may delete it first.
struct ProgressWindow {
    QElapsedTimer shown;   // since the dialog was last brought up to date
    QElapsedTimer started; // since the task's first report
    QPointer<QWidget> parent;
    QPointer<QProgressDialog> dialog;
    QString title = QStringLiteral("Exportar");
    QString label = QStringLiteral("Exportando los registros...");
    ~ProgressWindow() { delete dialog.data(); }

    // Brings the dialog up to date; false once the operator cancelled. A negative total stands
    // for one not known: the bar only shows that the task goes on, and a "%1" in the label
    // counts what is done.
    bool report(long long done, long long total) {
        if (!dialog) {
            auto* d = new QProgressDialog(parent);
            d->setWindowTitle(title);
            d->setLabelText(label);
            d->setCancelButtonText(QStringLiteral("Cancelar"));
            d->setWindowModality(Qt::WindowModal);
            d->setAutoClose(false);
            d->setAutoReset(false);
            d->setMinimumDuration(0);
            dialog = d;
        }
        const bool unknown = total < 0;
        // Shown a few times a second: painting it for every row would cost more than the row.
        if ((unknown || done < total) && shown.isValid() && shown.elapsed() < 50) {
            const bool goOn = !dialog->wasCanceled();
            if (!goOn) dialog->hide();
            return goOn;
        }
        shown.start();
        QProgressDialog* d = dialog.data();
        if (unknown) {
            d->setRange(0, 0);
            if (label.contains(QStringLiteral("%1")))
                d->setLabelText(label.arg(QLocale().toString(done)));
            if (!d->isVisible()) d->show();
        } else {
            // The dialog counts in int; a larger total is shown in proportion.
            const double scale = total > INT_MAX ? double(INT_MAX) / double(total) : 1.0;
            d->setMaximum(int(double(total) * scale));
            d->setValue(int(double(std::clamp(done, 0LL, total)) * scale));
        }
        QCoreApplication::processEvents();
        const bool goOn = !d->wasCanceled();
        if ((!unknown && done >= total) || !goOn) d->hide();
        return goOn;
    }
};

} // namespace

ExportNames::Progress TaskProgress::dialog(QWidget* parent, long long threshold) {
    auto window = std::make_shared<ProgressWindow>();
    window->parent = parent;
    return [window, threshold](long long done, long long total) {
        if (total <= threshold) return true;
        return window->report(done, total);
    };
}

ExportNames::Progress TaskProgress::dialog(QWidget* parent, const QString& title,
                                           const QString& label, std::chrono::milliseconds delay) {
    auto window = std::make_shared<ProgressWindow>();
    window->parent = parent;
    window->title = title;
    window->label = label;
    return [window, delay](long long done, long long total) {
        if (!window->started.isValid()) window->started.start();
        if (!window->dialog && window->started.elapsed() < delay.count()) return true;
        return window->report(done, total);
    };
}
