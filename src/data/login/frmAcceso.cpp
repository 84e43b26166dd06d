#include "frmAcceso.h"

#include "shared/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <tuple>
#include <utility>

namespace {
int px(double twips) {
    return Twips::toPixels(twips);
}
} // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setFixedSize(px(5850), px(2820));

    framAcceso = new QFrame(this);
    framAcceso->setFrameShape(QFrame::Box);
    framAcceso->setGeometry(0, 0, px(5775), px(2340));

    QFont boxFont(QStringLiteral("MS Sans Serif"));
    boxFont.setStyleHint(QFont::SansSerif);

    // One line of the dialog: a label in the window's own font (the suite's typewriter face would
    // fall back to another here), its text centred on its field's line, tied to the field for its
    // access key and for assistive technology, which reads the field by the label's words.
    auto line = [&](const QString& caption, double top) {
        auto* l = new QLabel(caption, framAcceso);
        auto* e = new QLineEdit(framAcceso);
        e->setFont(boxFont);
        e->setGeometry(px(1920), px(top), px(3735), px(315));
        e->setAccessibleName(QString(caption).remove(u'&'));
        l->setGeometry(px(240), e->y(), e->x() - px(240), e->height());
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setBuddy(e);
        return std::pair{l, e};
    };
    std::tie(lbUsuario, TxtUserId) = line(QStringLiteral("&Usuario"), 240);
    std::tie(lbcontrasena, TxtUserPassword) = line(QStringLiteral("&Contraseña"), 600);
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    std::tie(Label1, TxtDbName) = line(QStringLiteral("&Base de Datos"), 1080);
    std::tie(Label2, TxtServidor) = line(QStringLiteral("&Servidor"), 1440);

    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE"),
                               QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")});
    CboPlataformaDB->setGeometry(px(1905), px(1890), px(3735), px(315));
    // The list has no label on the screen: its name says what it chooses. On Linux assistive
    // technology names a list that cannot be typed into by its entry and reads what it is for
    // from the label tied to it, so it also has a label, never shown.
    const QString platformName = QStringLiteral("Plataforma de la base de datos");
    CboPlataformaDB->setAccessibleName(platformName);
    auto* platformLabel = new QLabel(platformName, framAcceso);
    platformLabel->setBuddy(CboPlataformaDB);
    platformLabel->hide();
    // Beside the platform, where the labels' column has room: only PostgreSQL takes it here.
    ChkCifrado = new QCheckBox(QStringLiteral("Cifrar (&TLS)"), framAcceso);
    ChkCifrado->setGeometry(px(240), px(1905), px(1650), px(285));
    ChkCifrado->setToolTip(QStringLiteral(
        "Exige que la conexión con el servidor PostgreSQL vaya cifrada (SSLMode=require): "
        "si el servidor no la acepta así, no se conecta."));
    const auto platformChanged = [this](int index) { ChkCifrado->setEnabled(index == 3); };
    connect(CboPlataformaDB, &QComboBox::currentIndexChanged, this, platformChanged);
    platformChanged(CboPlataformaDB->currentIndex());

    bcAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    bcAceptar->setGeometry(px(1440), px(2415), px(1335), px(375));
    bcAceptar->setDefault(true);
    bcAceptar->setAutoDefault(true);
    bcCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcCancelar->setGeometry(px(3000), px(2415), px(1335), px(375));
    bcCancelar->setAutoDefault(false);

    setTabOrder(TxtUserId, TxtUserPassword);
    setTabOrder(TxtUserPassword, TxtDbName);
    setTabOrder(TxtDbName, TxtServidor);
    setTabOrder(TxtServidor, CboPlataformaDB);
    setTabOrder(CboPlataformaDB, ChkCifrado);
    setTabOrder(ChkCifrado, bcAceptar);
    setTabOrder(bcAceptar, bcCancelar);

    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::bcAceptar_Click);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::bcCancelar_Click);
}

void frmAcceso::showEvent(QShowEvent* event) {
    // Centred on the screen when it is shown.
    if (const QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        move(r.left() + (r.width() - frameGeometry().width()) / 2,
             r.top() + (r.height() - frameGeometry().height()) / 2);
    }
    TxtUserId->setFocus();
    QDialog::showEvent(event);
}

void frmAcceso::bcAceptar_Click() {
    Aceptar = true;
    done(QDialog::Accepted);
}

void frmAcceso::bcCancelar_Click() {
    Aceptar = false;
    done(QDialog::Rejected);
}

void frmAcceso::reject() {
    bcCancelar_Click();
}
