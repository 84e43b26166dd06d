/*
 * Puts Prompts on Qt widgets. Each box gets Spanish captions, plain-text content and a parent from
 * owner(), which prefers the modal window, then the active window, then the main window. message
 * maps the Prompt button sets to Reply values, including the answer for a box closed without a
 * button. reportError formats the error and goes through message. waitFor runs a nested event loop
 * that ends when the work finishes or the operator cancels.
 */
#include "QtPrompts.h"

#include "RuntimeError.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <limits>

namespace {

QMessageBox::Icon qtIcon(Prompt::Icon icon) {
    switch (icon) {
    case Prompt::Icon::Critical: return QMessageBox::Critical;
    case Prompt::Icon::Question: return QMessageBox::Question;
    case Prompt::Icon::Exclamation: return QMessageBox::Warning;
    case Prompt::Icon::Information: return QMessageBox::Information;
    case Prompt::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString titleOrApp(const QString& title) {
    return title.isEmpty() ? QApplication::applicationName() : title;
}

} // namespace

int QtPrompts::message(const QString& text, const QString& title, Prompt::Buttons buttons,
                       Prompt::Icon icon, Prompt::Default defaultButton) {
    QMessageBox box(qtIcon(icon), titleOrApp(title), text, QMessageBox::NoButton, owner());
    // What the program tells holds texts of the database and of files: shown as they are, never
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    struct Choice {
        const char* caption;
        int reply;
        QMessageBox::ButtonRole role;
    };
    std::vector<Choice> choices;
    switch (buttons) {
    case Prompt::Buttons::Ok: choices = {{"Aceptar", Prompt::Ok, QMessageBox::AcceptRole}}; break;
    case Prompt::Buttons::OkCancel:
        choices = {{"&Aceptar", Prompt::Ok, QMessageBox::AcceptRole},
                   {"&Cancelar", Prompt::Cancel, QMessageBox::RejectRole}};
        break;
    // The platform's answers carry their access keys (Alt+S, Alt+N, Alt+A, Alt+R, Alt+O).
    case Prompt::Buttons::YesNo:
        choices = {{"&Sí", Prompt::Yes, QMessageBox::YesRole},
                   {"&No", Prompt::No, QMessageBox::NoRole}};
        break;
    case Prompt::Buttons::AbortRetryIgnore:
        choices = {{"&Anular", Prompt::Abort, QMessageBox::RejectRole},
                   {"&Reintentar", Prompt::Retry, QMessageBox::AcceptRole},
                   {"&Omitir", Prompt::Ignore, QMessageBox::DestructiveRole}};
        break;
    }
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const Choice& c : choices) made.emplace_back(box.addButton(QString::fromUtf8(c.caption), c.role), c.reply);
    // A second default is honoured only when there are two or more buttons.
    const bool second = defaultButton == Prompt::Default::Second && made.size() > 1;
    box.setDefaultButton(static_cast<QPushButton*>(made[second ? 1 : 0].first));
    // Esc answers Cancelar or No, and for the single Aceptar it answers Aceptar. AbortRetryIgnore
    // gets no escape button, and closing it falls through to Abort.
    if (buttons == Prompt::Buttons::OkCancel || buttons == Prompt::Buttons::YesNo) box.setEscapeButton(made.back().first);
    if (buttons == Prompt::Buttons::Ok) box.setEscapeButton(made.front().first);
    box.exec();
    for (const auto& [button, reply] : made) {
        if (box.clickedButton() == button) return reply;
    }
    // Closed without a button: the cancelling answer of each set.
    switch (buttons) {
    case Prompt::Buttons::Ok: return Prompt::Ok;
    case Prompt::Buttons::OkCancel: return Prompt::Cancel;
    case Prompt::Buttons::YesNo: return Prompt::No;
    case Prompt::Buttons::AbortRetryIgnore: return Prompt::Abort;
    }
    return Prompt::Cancel;
}

int QtPrompts::choice(const QString& text, const QString& title, const QStringList& captions,
                      Prompt::Icon icon, int escapeChoice) {
    QMessageBox box(qtIcon(icon), titleOrApp(title), text, QMessageBox::NoButton, owner());
    box.setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> made;
    for (const QString& caption : captions)
        made.push_back(box.addButton(caption, QMessageBox::ActionRole));
    // With no captions, no box is shown and escapeChoice is returned at once.
    if (made.empty()) return escapeChoice;
    box.setDefaultButton(static_cast<QPushButton*>(made.front()));
    // An escapeChoice outside the buttons sets no escape button, but it is still what closing the
    // box returns.
    if (escapeChoice >= 0 && escapeChoice < int(made.size()))
        box.setEscapeButton(made[std::size_t(escapeChoice)]);
    box.exec();
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (box.clickedButton() == made[i]) return int(i);
    }
    return escapeChoice;
}

QString QtPrompts::input(const QString& prompt, const QString& title, const QString& proposed) {
    QInputDialog dialog(owner());
    dialog.setWindowTitle(titleOrApp(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(QStringLiteral("Aceptar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // A cancel and an accepted empty text both give an empty text.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString qtNameFilter(const QString& platformFilter) {
    // Example: "Text|*.txt;*.csv" gives "Text (*.txt *.csv)", and "Páginas Web (*.htm)|*.htm|"
    // gives "Páginas Web (*.htm)". Pairs are joined with ";;", and a trailing description with no
    // pattern is dropped.
    const QStringList parts = platformFilter.split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        filters << (description.contains(u'(') ? description.left(description.indexOf(u'(')).trimmed() : description) +
                       QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> QtPrompts::saveFile(const Prompt::SaveDialog& d) {
    QFileDialog dialog(owner(), QStringLiteral("Guardar como"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(qtNameFilter(d.filter));
    // The caller appends the default extension by its own rule.
    dialog.setDefaultSuffix(QString());
    // Only flag 0x2 is read: with it the overwrite is confirmed, without it it is not.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (d.flags & 0x2) == 0);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Guardar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nombre:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    if (!d.fileName.isEmpty()) dialog.selectFile(d.fileName);
    // The list's Spanish column names are longer than the English ones its widths were made for:
    // they show whole, and the name column takes the rest.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    // A cancel or an empty selection gives nothing; otherwise the first selected path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

int QtPrompts::reportError(const RuntimeError& error, const QString& label) {
    // Example: "Error 75: <description>\nOrigen: Prompts\nProcedimiento: <label>". The answer is
    // Abort, Retry or Ignore (3, 4, 5), and Abort when the box is closed.
    QString text = QStringLiteral("Error %1: %2").arg(error.number()).arg(error.description());
    if (!error.source().isEmpty()) text += QStringLiteral("\nOrigen: ") + error.source();
    if (!label.isEmpty()) text += QStringLiteral("\nProcedimiento: ") + label;
    return message(text, QStringLiteral("Error"), Prompt::Buttons::AbortRetryIgnore, Prompt::Icon::Critical);
}

int QtPrompts::execDialog(QDialog& dialog) { return dialog.exec(); }

QWidget* QtPrompts::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // With none of these windows, the prompt has no parent.
    if (window_ && window_->isVisible()) return window_;
    return nullptr;
}

bool QtPrompts::waitFor(const QString& title, const QString& text, const QFuture<void>& work) {
    // Work already done shows nothing and runs no event loop.
    if (work.isFinished()) return true;
    QProgressDialog window(text, QStringLiteral("Cancelar"), 0, 0, owner());
    window.setWindowTitle(title);
    window.setWindowModality(Qt::ApplicationModal);
    window.setAutoClose(false);
    window.setAutoReset(false);
    // Shown by the timer below, not by the dialog's own clock.
    window.setMinimumDuration(std::numeric_limits<int>::max());
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QObject::connect(&window, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    // A connection that answers at once shows nothing; one that does not shows it is waited for.
    QTimer::singleShot(1000, &window, [&window] { window.show(); });
    // The watcher is given the work only after both quits are connected. The second check covers
    // work that ended in the meantime, so the loop is never entered with nothing left to end it.
    watcher.setFuture(work);
    if (!work.isFinished()) loop.exec();
    // A cancel pressed as the work ends still returns false.
    return !window.wasCanceled();
}
