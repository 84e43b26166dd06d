#pragma once

#include "Prompts.h"

#include <QPointer>

class QWidget;

// The operator's prompts as Qt message boxes and dialogs, with Spanish captions on every button.
// Each is centred on the window it belongs to (see owner()).
class QtPrompts final : public Prompts {
public:
    // The program's main window: the prompts' window when no other of the program's is in front
    // (the operator may be working in another program meanwhile). Not owned.
    void setWindow(QWidget* window) { window_ = window; }

    int message(const QString& text, const QString& title, Prompt::Buttons buttons,
                Prompt::Icon icon, Prompt::Default defaultButton = Prompt::Default::First) override;
    int choice(const QString& text, const QString& title, const QStringList& captions,
               Prompt::Icon icon, int escapeChoice) override;
    QString input(const QString& prompt, const QString& title, const QString& proposed) override;
    std::optional<QString> saveFile(const Prompt::SaveDialog& dialog) override;
    int reportError(const RuntimeError& error, const QString& label) override;
    int execDialog(QDialog& dialog) override;
    // A "Cancelar" window with a busy bar, shown when the work is not done within a second.
    bool waitFor(const QString& title, const QString& text, const QFuture<void>& work) override;

private:
    // The window a prompt is centred on: the modal window in front, else the program's active
    // window, else the main window once it is shown; none before (the screen's centre).
    QWidget* owner() const;

    QPointer<QWidget> window_;
};

// Turns the platform's dialog filter ("Páginas Web (*.htm)|*.htm|") into a Qt name filter.
QString qtNameFilter(const QString& platformFilter);
