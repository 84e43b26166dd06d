// The contacts editor: a QApplication with the operator's prompts and the main window.
#include "contacts/FrmContactos.h"
#include "contacts/WindowPlacement.h"
#include "data/login/QtLoginAsker.h"
#include "shared/ProgramFolders.h"
#include "shared/QtPrompts.h"
#include "shared/QtTranslations.h"
#include "startup/ModGlobal.h"
#include "startup/ProgramArguments.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char* const helpText =
    "Uso: contactos [CADENA DE PARÁMETROS]\n"
    "     contactos --help | --version\n"
    "\n"
    "Editor de contactos del sistema de gestión: muestra la tabla MA_contactos en una grilla\n"
    "que se ordena, se filtra y se edita en el lugar, y la exporta a un libro de Excel o a una\n"
    "página HTML.\n"
    "\n"
    "La cadena de parámetros es la que entrega el sistema de gestión, por ejemplo:\n"
    "  contactos \"@Server=SRV01:1433;@DbName=VENTAS;@Usuario=juan;@Password=-;\"\n"
    "Un servidor que empieza con \"#\" es una base Oracle; el servidor \"SQLITE\" abre el\n"
    "archivo SQLite indicado en @DbName; un servidor PG:equipo[:puerto] (o PostgreSQL:...) es\n"
    "una base PostgreSQL de ese equipo (el puerto 5432 si no se indica), y @SSLMode=require\n"
    "exige que la conexión con ella vaya cifrada (TLS; verify-ca y verify-full además\n"
    "verifican el certificado del servidor), por ejemplo:\n"
    "  contactos \"@Server=PG:db.local:5433;@DbName=ventas;@Usuario=juan;@SSLMode=require;\"\n"
    "Sin cadena de parámetros, el programa pide los datos de conexión.\n"
    "\n"
    "Contraseña: para que no quede a la vista de los demás usuarios del equipo, no la escriba\n"
    "en la cadena. @Password=- hace que el programa la lea de la entrada estándar (una línea;\n"
    "en una terminal la pide sin mostrarla), y sin @Password la toma de la variable de\n"
    "entorno CONTACTOS_PASSWORD, que quita del entorno al leerla. Una contraseña escrita en\n"
    "la cadena (@Password=secreto) se acepta, y el programa la tapa con \"x\" en su línea de\n"
    "órdenes en cuanto arranca.\n"
    "\n"
    "Opciones:\n"
    "  --help     muestra esta ayuda y termina\n"
    "  --version  muestra la versión y termina\n"
    "\n"
    "Archivos: instalado, las máscaras de consulta (consultas.qln) y los anchos de columna\n"
    "(CONSULTASLEN.QLN) van en ~/.local/share/contactos, y CN000pr.INI se busca en\n"
    "~/.config/contactos y luego en /etc/xdg/contactos. Ejecutado desde una carpeta en la que\n"
    "el operador puede escribir, todos quedan junto al programa. Las filas editadas que no se\n"
    "pudieron grabar quedan en la carpeta recuperacion de ese mismo lugar, y se ofrecen al\n"
    "volver a abrir el programa sobre la misma base de datos.\n"
    "\n"
    "Variables de entorno: CONTACTOS_PASSWORD, la contraseña (ver arriba);\n"
    "CONTACTOS_SQLSERVER_DRIVER y CONTACTOS_ORACLE_DRIVER nombran el controlador ODBC de SQL\n"
    "Server y de Oracle. SQLite y PostgreSQL se leen con sus propias bibliotecas (libsqlite3,\n"
    "libpq); para ir por ODBC, nombre el controlador en CONTACTOS_SQLITE_DRIVER (SQLite3) o\n"
    "CONTACTOS_POSTGRESQL_DRIVER (\"PostgreSQL Unicode\"), o con Driver= en una cadena de\n"
    "conexión ya armada (Provider=SQLite;Data Source=base.db;Driver=SQLite3;).\n";

// --help and --version are answered before Qt is started, so they need no display and open no
// database. Any other command line is the suite's parameter string.
bool answeredInformationRequest(int argc, char** argv) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(helpText, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("contactos " CONTACTOS_VERSION "\n", stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (answeredInformationRequest(argc, argv)) return 0;

    // Before anything else: the password leaves the command line that other users can read, and
    // the environment that programs started from this one (the exported file's viewer) inherit.
    ProgramArguments programArguments(argc, argv);
    std::optional<QString> environmentPassword = ProgramArguments::takeEnvironmentPassword();

    QApplication app(programArguments.argc(), programArguments.argv());
    // QApplication takes the C library's locale from the environment; under a decimal-comma
    // locale the workbook writer and the ODBC drivers would then print "1,5" where their formats
    // need "1.5". The program's own texts go through QLocale, which the environment still sets.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("CONTACTOS"));
    QApplication::setApplicationVersion(QStringLiteral(CONTACTOS_VERSION));
    // The desktop entry's name lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(CONTACTOS_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("contactos")));
    // Nothing is lost when Qt's translations are not installed: its texts stay in English.
    QtTranslations::install();
    QtPrompts operatorPrompts;
    installPrompts(&operatorPrompts);

    // The suite hands the parameter string as the whole command line.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    ModGlobal::setCommandLine(arguments.join(u' '));
    ModGlobal::setPasswordSources(
        {std::move(environmentPassword), &ProgramArguments::readPasswordLine});
    // The connection data, when the string lacks them or they fail, come from the login dialog.
    QtLoginAsker loginDialog;
    ModGlobal::setLoginAsker(&loginDialog);

    try {
        FrmContactos window;
        // Prompts are centred on the window, also while the operator is in another program.
        operatorPrompts.setWindow(&window);
        window.Form_Load();
        // Where the operator left it; the first time, at its designed size.
        const QString settings =
            ProgramFolders::ofThisProgram().operatorFolder() + QStringLiteral("/contactos.conf");
        window.keepPlacement(WindowPlacement(settings, QStringLiteral("FrmContactos/geometria")));
        // The grid's columns as the operator left them on this database and table.
        window.keepColumns(settings);
        window.show();
        return QApplication::exec();
    } catch (const ProgramEnd&) {
        return 0;
    }
}
