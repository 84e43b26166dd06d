#pragma once

#include "contacts/export/ExportNames.h"

#include <QString>
#include <chrono>

class QWidget;

// The progress window of the contacts window's long tasks (exports, copy and paste of many rows,
// the load), handed to the widget-free writers as their progress report.
class TaskProgress {
public:
    // A progress report for the writers: exports of more than `threshold` records show a
    // progress dialog over `parent` with a "Cancelar" button, and pending events run while it
    // shows; smaller ones run without one. The dialog goes when the export ends.
    static ExportNames::Progress dialog(QWidget* parent, long long threshold = 5000);
    // The same dialog for the window's other long tasks, with their own title and text: shown
    // once the task has run for `delay`, whatever its size. A task that does not know its total
    // reports a negative one: the dialog then shows only that it goes on, its text counting
    // what is done in place of a "%1".
    static ExportNames::Progress dialog(QWidget* parent, const QString& title, const QString& label,
                                        std::chrono::milliseconds delay);
};
