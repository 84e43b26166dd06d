/*
 * Builder calls queue the expected prompts and their answers in a deque. Each prompt override
 * records what the program asked, pops the next step if its kind matches, runs its meanwhile
 * callback and returns its reply. A mismatched or missing step fails the test but still returns a
 * fallback answer, so the program keeps running. Construction installs the object as the prompt
 * handler, and destruction restores the previous one and checks that every step was used.
 */
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QThread>
#include <gtest/gtest.h>

namespace {
const char* kindName(ScriptedPrompts::Kind k) {
    switch (k) {
    case ScriptedPrompts::Kind::Message: return "message box";
    case ScriptedPrompts::Kind::Choice: return "choice";
    case ScriptedPrompts::Kind::Input: return "input box";
    case ScriptedPrompts::Kind::Save: return "save dialog";
    case ScriptedPrompts::Kind::ReportError: return "ReportError";
    case ScriptedPrompts::Kind::Dialog: return "modal window";
    case ScriptedPrompts::Kind::Wait:
        return "wait window";
    }
    return "?";
}
} // namespace

ScriptedPrompts::ScriptedPrompts() { previous_ = installPrompts(this); }

ScriptedPrompts::~ScriptedPrompts() {
    installPrompts(previous_);
    // The message reads script_.front(), but gtest only evaluates it when the expectation fails,
    // that is, when steps remain.
    EXPECT_TRUE(script_.empty()) << script_.size() << " scripted answer(s) not used; next: "
                                 << kindName(script_.front().kind);
}

ScriptedPrompts& ScriptedPrompts::message(int reply, std::function<void()> meanwhile) {
    script_.push_back({Kind::Message, reply, {}, {}, {}, std::move(meanwhile)});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::choice(int index, std::function<void()> meanwhile) {
    script_.push_back({Kind::Choice, index, {}, {}, {}, std::move(meanwhile)});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::input(const QString& text) {
    script_.push_back({Kind::Input, 0, text, {}, {}, {}});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::save(std::optional<QString> path) {
    script_.push_back({Kind::Save, 0, {}, std::move(path), {}, {}});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::reportError(int answer, std::function<void()> meanwhile) {
    script_.push_back({Kind::ReportError, answer, {}, {}, {}, std::move(meanwhile)});
    return *this;
}
ScriptedPrompts& ScriptedPrompts::dialog(std::function<void(QDialog&)> operate) {
    script_.push_back({Kind::Dialog, 0, {}, {}, std::move(operate), {}});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::wait(int reply) {
    script_.push_back({Kind::Wait, reply, {}, {}, {}, {}});
    return *this;
}

std::vector<ScriptedPrompts::Record> ScriptedPrompts::recordsOf(Kind kind) const {
    std::vector<Record> out;
    for (const Record& r : records_) {
        if (r.kind == kind) out.push_back(r);
    }
    return out;
}

// Consumes the front step only when its kind matches; otherwise the step stays queued, so one
// unexpected prompt fails the test without shifting later answers onto the wrong prompts.
std::optional<ScriptedPrompts::Step> ScriptedPrompts::next(Kind kind, const QString& what) {
    if (script_.empty() || script_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": " << what.toStdString()
                      << (script_.empty() ? std::string(" (script exhausted)")
                                          : std::string(" (expected ") + kindName(script_.front().kind) + ")");
        return std::nullopt;
    }
    Step s = std::move(script_.front());
    script_.pop_front();
    return s;
}

int ScriptedPrompts::message(const QString& text, const QString& title, Prompt::Buttons buttons,
                             Prompt::Icon icon, Prompt::Default defaultButton) {
    // Recorded before the step is looked up, so records() holds unexpected prompts too.
    records_.push_back({Kind::Message, text, title, buttons, icon, 0, defaultButton});
    const auto s = next(Kind::Message, text);
    // Without a step, returns the answer that cancels or declines for the given buttons: Abort, No
    // or Cancel, else Ok.
    if (!s) return buttons == Prompt::Buttons::AbortRetryIgnore ? Prompt::Abort
                  : buttons == Prompt::Buttons::YesNo          ? Prompt::No
                  : buttons == Prompt::Buttons::OkCancel       ? Prompt::Cancel
                                                               : Prompt::Ok;
    if (s->meanwhile) s->meanwhile();
    return s->reply;
}

int ScriptedPrompts::choice(const QString& text, const QString& title, const QStringList& captions,
                            Prompt::Icon icon, int escapeChoice) {
    Record r{Kind::Choice, text, title, Prompt::Buttons::Ok, icon, 0};
    r.captions = captions;
    records_.push_back(r);
    const auto s = next(Kind::Choice, text);
    // Falls back to escapeChoice, as if the operator dismissed the choice.
    if (!s) return escapeChoice;
    if (s->meanwhile) s->meanwhile();
    return s->reply;
}

QString ScriptedPrompts::input(const QString& prompt, const QString& title, const QString& proposed) {
    records_.push_back({Kind::Input, prompt, title, Prompt::Buttons::OkCancel, Prompt::Icon::None, 0});
    const auto s = next(Kind::Input, prompt + QStringLiteral(" [") + proposed + u']');
    return s ? s->text : QString();
}

std::optional<QString> ScriptedPrompts::saveFile(const Prompt::SaveDialog& dialog) {
    // Reuses Record's fields: the filter goes in text, the default extension in title and the
    // dialog flags in number.
    records_.push_back({Kind::Save, dialog.filter, dialog.defaultExt, Prompt::Buttons::OkCancel,
                        Prompt::Icon::None, dialog.flags});
    const auto s = next(Kind::Save, dialog.filter);
    return s ? s->path : std::nullopt;
}

int ScriptedPrompts::reportError(const RuntimeError& error, const QString& label) {
    records_.push_back({Kind::ReportError, error.description(), label, Prompt::Buttons::AbortRetryIgnore,
                        Prompt::Icon::Critical, error.number()});
    const auto s = next(Kind::ReportError, label + QStringLiteral(": ") + error.description());
    if (!s) return Prompt::Abort;
    if (s->meanwhile) s->meanwhile();
    return s->reply;
}

int ScriptedPrompts::execDialog(QDialog& dialog) {
    records_.push_back({Kind::Dialog, dialog.windowTitle(), dialog.objectName(), Prompt::Buttons::Ok,
                        Prompt::Icon::None, 0});
    const auto s = next(Kind::Dialog, dialog.windowTitle());
    if (!s) return QDialog::Rejected;
    // The result is reset so that a dialog which operate neither accepts nor rejects returns 0,
    // the value of QDialog::Rejected.
    dialog.setResult(0);
    dialog.show();
    // Events are processed before and after operate, so the shown dialog lays out and events
    // queued by its widgets are handled before it is hidden.
    QApplication::processEvents();
    if (s->operate) s->operate(dialog);
    QApplication::processEvents();
    dialog.hide();
    return dialog.result();
}

bool ScriptedPrompts::waitFor(const QString& title, const QString& text,
                              const QFuture<void>& work) {
    QFuture<void> waited = work;
    // As the operator's window: nothing shows for work done within a second.
    const QDeadlineTimer shown(1000);
    // Polls every 10 ms for up to one second; work done in that time returns true, with nothing
    // recorded and no step used.
    while (!waited.isFinished() && !shown.hasExpired())
        QThread::msleep(10);
    if (waited.isFinished()) return true;
    // With no Wait step at the front, the work is waited out without failing the test, and a front
    // step of another kind stays queued for its own prompt.
    if (script_.empty() || script_.front().kind != Kind::Wait) {
        waited.waitForFinished();
        return true;
    }
    records_.push_back({Kind::Wait, text, title, Prompt::Buttons::Ok, Prompt::Icon::None, 0});
    const int reply = script_.front().reply;
    script_.pop_front();
    // Cancel returns false at once and leaves the work running; any other reply waits for the work
    // to finish.
    if (reply == Prompt::Cancel) return false;
    waited.waitForFinished();
    return true;
}
