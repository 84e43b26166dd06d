// The login dialog as the operator works it, and as the program's LoginAsker.
#include "data/login/QtLoginAsker.h"
#include "data/login/frmAcceso.h"
#include "support/ScriptedPrompts.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(LoginDialog, KeysCaptionsAndPasswordEcho) {
    frmAcceso form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Control de Acceso"));
    EXPECT_EQ(form.TxtUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.CboPlataformaDB->count(), 4);
    EXPECT_EQ(form.CboPlataformaDB->itemText(3), QStringLiteral("PostgreSQL"));
    EXPECT_EQ(form.CboPlataformaDB->itemText(0), QStringLiteral("SQL Server"));
    EXPECT_EQ(form.CboPlataformaDB->itemText(1), QStringLiteral("ORACLE"));
    EXPECT_EQ(form.lbcontrasena->text(), QStringLiteral("&Contraseña"));
    // Keys only reach the focused widget of an active window, so the form is activated and waited
    // for before any key press.
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.TxtServidor->setFocus();
    // Return in a line edit accepts the form: Aceptar becomes true and the dialog hides.
    QTest::keyClick(form.TxtServidor, Qt::Key_Return);
    EXPECT_TRUE(form.Aceptar);
    EXPECT_FALSE(form.isVisible());

    frmAcceso other;
    other.show();
    other.TxtUserId->setFocus();
    // Escape rejects instead and leaves Aceptar false. This second form is shown but not activated
    // before the key.
    QTest::keyClick(other.TxtUserId, Qt::Key_Escape);
    EXPECT_FALSE(other.Aceptar);
    EXPECT_FALSE(other.isVisible());

    // Tab order: user, password, database, server, platform, accept, cancel.
    frmAcceso tabs;
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs));
    tabs.TxtUserId->setFocus();
    // Each Tab must move focus to the next entry. The TLS box is absent because it starts disabled
    // with SQL Server chosen, and disabled widgets take no focus.
    const QWidget* order[] = {tabs.TxtUserPassword, tabs.TxtDbName, tabs.TxtServidor,
                              tabs.CboPlataformaDB, tabs.bcAceptar, tabs.bcCancelar};
    for (const QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    // The TLS box belongs to PostgreSQL: there it comes after the platform.
    EXPECT_FALSE(tabs.ChkCifrado->isEnabled());
    // Index 3 is PostgreSQL, as the caption check shows. The box is enabled for it, and moving to
    // index 2 disables it again.
    tabs.CboPlataformaDB->setCurrentIndex(3);
    EXPECT_TRUE(tabs.ChkCifrado->isEnabled());
    tabs.CboPlataformaDB->setFocus();
    QTest::keyClick(tabs.CboPlataformaDB, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tabs.ChkCifrado);
    tabs.CboPlataformaDB->setCurrentIndex(2);
    EXPECT_FALSE(tabs.ChkCifrado->isEnabled());
}

// A widget without an accessibility interface yields an empty name instead of a null dereference.
QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

TEST(LoginDialog, LabelsSitOnTheirFieldsLinesAndEveryControlIsNamed) {
    frmAcceso form;
    form.show();
    // Each field line holds its label, its edit, and the name assistive technology should read for
    // the edit.
    const struct {
        QLabel* label;
        QLineEdit* field;
        QString name;
    } lines[] = {{form.lbUsuario, form.TxtUserId, QStringLiteral("Usuario")},
                 {form.lbcontrasena, form.TxtUserPassword, QStringLiteral("Contraseña")},
                 {form.Label1, form.TxtDbName, QStringLiteral("Base de Datos")},
                 {form.Label2, form.TxtServidor, QStringLiteral("Servidor")}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name.toStdString());
        // The window's own font, not a typewriter face's fallback.
        EXPECT_EQ(line.label->font(), form.font());
        // The label's text is centred on its field's line.
        EXPECT_EQ(line.label->geometry().center().y(), line.field->geometry().center().y());
        // Equal centres alone would not centre the text if it sat at the label's top, hence the
        // vertical-centre alignment check.
        EXPECT_TRUE(line.label->alignment() & Qt::AlignVCenter);
        // The label lies to the left of its field: its right edge is no further than the field's
        // left edge.
        EXPECT_LE(line.label->geometry().right(), line.field->geometry().left());
        // The buddy link lets the label's mnemonic, such as the C of &Contraseña, move focus to
        // the field.
        EXPECT_EQ(line.label->buddy(), line.field);
        // The field's accessible name is its caption without the ampersand.
        EXPECT_EQ(accessibleName(line.field), line.name);
    }
    EXPECT_EQ(form.ChkCifrado->font(), form.font());
    // The platform list: its own name, and the label that Linux's assistive technology reads.
    const QString platform = QStringLiteral("Plataforma de la base de datos");
    EXPECT_EQ(form.CboPlataformaDB->accessibleName(), platform);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.CboPlataformaDB);
    ASSERT_NE(list, nullptr);
    // There must be exactly one Label relation, and its name is the same platform caption.
    const auto labels = list->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), platform);
    EXPECT_EQ(accessibleName(form.ChkCifrado), QStringLiteral("Cifrar (TLS)"));
    EXPECT_EQ(accessibleName(form.bcAceptar), QStringLiteral("Aceptar"));
    EXPECT_EQ(accessibleName(form.bcCancelar), QStringLiteral("Cancelar"));
    // Assistive technology never reads the password out.
    form.TxtUserPassword->setText(QStringLiteral("secreto"));
    QAccessibleInterface* password = QAccessible::queryAccessibleInterface(form.TxtUserPassword);
    ASSERT_NE(password, nullptr);
    // Only the Value text is checked: it must not carry the typed password.
    EXPECT_FALSE(password->text(QAccessible::Value).contains(QStringLiteral("secreto")));
}

TEST(QtLoginAsker, OffersTheDataAndGivesBackTheOperatorsAnswer) {
    QtLoginAsker asker;
    LoginData offered;
    offered.user = QStringLiteral("juan");
    offered.password = QStringLiteral("secreto");
    offered.database = QStringLiteral("ventas");
    offered.server = QStringLiteral("db.local:5433");
    offered.platform = ado::Dialect::PostgreSQL;
    offered.encrypted = true;
    {
        // The callback plays the operator on the dialog askLogin shows. It checks that every
        // offered value is filled in, changes the user, the server and the TLS box, and accepts
        // with Return.
        ScriptedPrompts operatorAnswers;
        operatorAnswers.dialog([](QDialog& d) {
            // dynamic_cast to a reference throws std::bad_cast if the dialog is not a frmAcceso.
            auto& form = dynamic_cast<frmAcceso&>(d);
            EXPECT_EQ(form.TxtUserId->text(), QStringLiteral("juan"));
            EXPECT_EQ(form.TxtUserPassword->text(), QStringLiteral("secreto"));
            EXPECT_EQ(form.TxtDbName->text(), QStringLiteral("ventas"));
            EXPECT_EQ(form.TxtServidor->text(), QStringLiteral("db.local:5433"));
            EXPECT_EQ(form.CboPlataformaDB->currentText(), QStringLiteral("PostgreSQL"));
            EXPECT_TRUE(form.ChkCifrado->isChecked());
            form.TxtUserId->setText(QStringLiteral("ana"));
            form.TxtServidor->setText(QStringLiteral("otro"));
            form.ChkCifrado->setChecked(false);
            QTest::keyClick(form.TxtServidor, Qt::Key_Return);
        });
        const std::optional<LoginData> answer = asker.askLogin(offered);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->user, QStringLiteral("ana"));
        // Untouched fields come back as offered and edited ones as edited, the cleared box
        // included.
        EXPECT_EQ(answer->password, QStringLiteral("secreto"));
        EXPECT_EQ(answer->database, QStringLiteral("ventas"));
        EXPECT_EQ(answer->server, QStringLiteral("otro"));
        EXPECT_EQ(answer->platform, ado::Dialect::PostgreSQL);
        EXPECT_FALSE(answer->encrypted);
    }
    // Each platform is offered as its own entry and comes back as itself.
    for (const auto& [platform, entry] :
         {std::pair{ado::Dialect::SqlServer, QStringLiteral("SQL Server")},
          std::pair{ado::Dialect::Oracle, QStringLiteral("ORACLE")},
          std::pair{ado::Dialect::SQLite, QStringLiteral("SQLite")},
          std::pair{ado::Dialect::PostgreSQL, QStringLiteral("PostgreSQL")}}) {
        // This is declared inside the loop, so each iteration scripts its own dialog.
        ScriptedPrompts operatorAnswers;
        QString shown;
        operatorAnswers.dialog([&shown](QDialog& d) {
            auto& form = dynamic_cast<frmAcceso&>(d);
            shown = form.CboPlataformaDB->currentText();
            // This accepts by mouse rather than Return and edits nothing, so the platform must
            // survive the round trip unchanged.
            QTest::mouseClick(form.bcAceptar, Qt::LeftButton);
        });
        // Only the platform changes between iterations; the rest of offered stays as set above.
        offered.platform = platform;
        const std::optional<LoginData> answer = asker.askLogin(offered);
        EXPECT_EQ(shown, entry);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->platform, platform) << entry.toStdString();
    }
    // Giving up answers nothing.
    ScriptedPrompts operatorAnswers;
    // Escape on the dialog itself rejects it, and askLogin then returns an empty optional.
    operatorAnswers.dialog([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(asker.askLogin(offered).has_value());
}

} // namespace
