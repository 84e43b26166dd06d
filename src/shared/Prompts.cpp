/*
 * Keeps the run's prompts behind one global pointer. prompts() returns the installed object or,
 * when none is installed, a fallback whose every prompt throws InvalidCall naming what was asked.
 * installPrompts swaps the pointer and hands back the old one, so a test can restore it. The
 * default waitFor simply blocks until the work ends.
 */
#include "Prompts.h"

#include "RuntimeError.h"

namespace {

// Without an operator nothing can be answered: fail loudly rather than pick an answer.
class NoPrompts final : public Prompts {
public:
    int message(const QString& text, const QString&, Prompt::Buttons, Prompt::Icon,
                Prompt::Default) override {
        // fail never returns, so these overrides need no return value.
        fail(text);
    }
    int choice(const QString& text, const QString&, const QStringList&, Prompt::Icon,
               int) override {
        fail(text);
    }
    QString input(const QString& prompt, const QString&, const QString&) override { fail(prompt); }
    std::optional<QString> saveFile(const Prompt::SaveDialog&) override { fail(QStringLiteral("Guardar")); }
    int reportError(const RuntimeError& error, const QString&) override { fail(error.description()); }
    int execDialog(QDialog&) override { fail(QStringLiteral("ventana")); }

private:
    [[noreturn]] static void fail(const QString& what) {
        throw RuntimeError(ErrorNumber::InvalidCall,
                           QStringLiteral("No hay operador para responder: %1").arg(what),
                           QStringLiteral("Prompts"));
    }
};

NoPrompts noPrompts;
Prompts* current = nullptr;

} // namespace

bool Prompts::waitFor(const QString&, const QString&, const QFuture<void>& work) {
    // Blocks the calling thread and offers no cancel, so the answer is always true.
    QFuture<void>(work).waitForFinished();
    return true;
}

Prompts& prompts() { return current ? *current : noPrompts; }

Prompts* installPrompts(Prompts* p) {
    // The pointer is not owned; the caller must keep the object alive while it is installed.
    Prompts* previous = current;
    current = p;
    return previous;
}
