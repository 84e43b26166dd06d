// The operator's prompts as the program shows them: real message boxes, operated through their
// buttons as the operator would.
#include "shared/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `operate` on the message box once it is shown.
void whenShown(std::function<void(QMessageBox&)> operate) {
    QTimer::singleShot(0, [operate = std::move(operate)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        operate(*box);
    });
}

QStringList captions(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    return texts;
}

} // namespace

TEST(QtPrompts, TextsShowAsTheyAreNeverAsMarkup) {
    QtPrompts prompts;
    const QString text = QStringLiteral("<b>Peña</b> & <a href='x'>Cía</a>");
    whenShown([&](QMessageBox& box) {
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
    whenShown([&](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        QStringList shown = captions(box);
        shown.sort();
        QStringList expected = given;
        expected.sort();
        EXPECT_EQ(shown, expected);
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == given[1]) button->click();
        }
    });
    EXPECT_EQ(prompts.choice(QStringLiteral("<i>texto</i>"), QStringLiteral("Registro eliminado"),
                             given, Prompt::Icon::Exclamation, 2),
              1);
    // Closed with Esc: the answer given for that.
    whenShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(prompts.choice(QStringLiteral("texto"), QStringLiteral("Registro eliminado"), given,
                             Prompt::Icon::Exclamation, 2),
              2);
}
