// The operator's prompts as the program shows them: real message boxes and the wait window.
#include "shared/QtPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the first modal window of type W that shows, while the prompt waits for it.
template <class W> void whenShown(std::function<void(W&)> act) {
    // The timer has no parent and frees itself with deleteLater once it has acted. It polls every
    // 20 ms because the prompt's modal loop starts only inside the call being tested, so the
    // action must be queued before that call. Stopping the timer before act runs keeps a nested
    // event loop inside act from firing it again.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // Checking isVisible skips a modal widget that exists but is not shown yet.
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
            window && window->isVisible()) {
            poll->deleteLater();
            poll->stop();
            act(*window);
        }
    });
    poll->start(20);
}

TEST(QtPrompts, ABoxIsCentredOnTheProgramsWindowWhileAnotherProgramIsActive) {
    QWidget window;
    window.setGeometry(30, 40, 640, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The operator is in another program: none of this one's windows is active.
    QApplication::setActiveWindow(nullptr);
    QtPrompts prompts;
    prompts.setWindow(&window);
    QWidget* parent = nullptr;
    QPoint centre;
    whenShown<QMessageBox>([&](QMessageBox& box) {
        parent = box.parentWidget();
        centre = box.frameGeometry().center();
        for (QAbstractButton* button : box.buttons()) {
            // Buttons are matched by their text, including the '&' shortcut mark.
            if (button->text() == QStringLiteral("&Sí")) button->click();
        }
    });
    EXPECT_EQ(prompts.message(QStringLiteral("¿Guardar los cambios?"), QStringLiteral("Aviso"),
                              Prompt::Buttons::YesNo, Prompt::Icon::Question),
              Prompt::Yes);
    EXPECT_EQ(parent, &window);
    // The two frame centres may differ by at most 4 pixels in x and y together.
    EXPECT_LE((centre - window.frameGeometry().center()).manhattanLength(), 4)
        << centre.x() << "," << centre.y();
}

TEST(QtPrompts, AWaitShowsItsWindowOnlyWhenTheWorkLastsAndCancelGivesUp) {
    QtPrompts prompts;
    const QString title = QStringLiteral("Conectando…");
    const QString text = QStringLiteral("Conectando con la base de datos ventas…");

    // Work done at once: no window, done.
    QPromise<void> quick;
    quick.start();
    quick.finish();
    // No action is queued here, so the call must return without any window being closed.
    EXPECT_TRUE(prompts.waitFor(title, text, quick.future()));

    // Work that does not end: the window shows after a second, and Cancelar gives up.
    QPromise<void> endless;
    endless.start();
    QString shownTitle, shownText;
    whenShown<QProgressDialog>([&](QProgressDialog& window) {
        shownTitle = window.windowTitle();
        if (auto* label = window.findChild<QLabel*>()) shownText = label->text();
        auto* cancel = window.findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
        cancel->click();
    });
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(prompts.waitFor(title, text, endless.future()));
    // At least 900 ms must pass before Cancelar is pressed, so the window cannot appear as soon as
    // the wait begins.
    EXPECT_GE(waited.elapsed(), 900);
    EXPECT_EQ(shownTitle, title);
    EXPECT_EQ(shownText, text);
    // The promise is finished only after waitFor has given up, which shows that cancelling does
    // not wait for the work to end.
    endless.finish();

    // Work that ends while the window is up: done, and the window goes.
    QPromise<void> slow;
    slow.start();
    // Finishing the work from inside the shown window must make waitFor return true and leave no
    // modal widget behind.
    whenShown<QProgressDialog>([&](QProgressDialog&) { slow.finish(); });
    EXPECT_TRUE(prompts.waitFor(title, text, slow.future()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtPrompts, TextsShowAsTheyAreNeverAsMarkup) {
    QtPrompts prompts;
    const QString text = QStringLiteral("<b>Peña</b> & <a href='x'>Cía</a>");
    whenShown<QMessageBox>([&](QMessageBox& box) {
        // With the plain-text format, the tags and '&' show literally; clicking the last button
        // must give No.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text(), text);
        box.buttons().constLast()->click();
    });
    EXPECT_EQ(prompts.message(text, QStringLiteral("Aviso"), Prompt::Buttons::YesNo,
                              Prompt::Icon::Question),
              Prompt::No);
}

TEST(QtPrompts, AChoiceHasTheButtonsGivenAndTellsWhichWasPressed) {
    QtPrompts prompts;
    const QStringList given{QStringLiteral("&Insertar de nuevo"), QStringLiteral("&Descartar"),
                            QStringLiteral("&Cancelar")};
    whenShown<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        QStringList shown;
        for (QAbstractButton* button : box.buttons())
            shown << button->text();
        // Sorting both lists compares the labels without depending on the order in which buttons()
        // returns them.
        shown.sort();
        QStringList expected = given;
        expected.sort();
        EXPECT_EQ(shown, expected);
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == given[1]) button->click();
        }
    });
    // The markup in the text is passed to check that it stays plain text. The answer is the index
    // in given of the button pressed: 1 for "&Descartar".
    EXPECT_EQ(prompts.choice(QStringLiteral("<i>texto</i>"), QStringLiteral("Registro eliminado"),
                             given, Prompt::Icon::Exclamation, 2),
              1);
    // Closed with Esc: the answer given for that.
    whenShown<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    // The last argument, 2, comes back when the box is closed with Esc.
    EXPECT_EQ(prompts.choice(QStringLiteral("texto"), QStringLiteral("Registro eliminado"), given,
                             Prompt::Icon::Exclamation, 2),
              2);
}

} // namespace
