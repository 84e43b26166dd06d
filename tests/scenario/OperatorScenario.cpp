/*
 * Sets up and drives one operator scenario. SetUp makes a temporary work folder with home, run,
 * bin and salida, writes an xdg-open script into bin that appends each path it is given to
 * abiertos.txt, and starts an Xvfb display with openbox and a keymap. start or launch then runs
 * the program under environment(), which every child process shares, and awaitMainWindow waits for
 * the window titled CONTACTOS. Tests drive it through xdotool with key, typeText, click and
 * answer, wait for windows by title and for the database through waitForStored, and read
 * screenshots to find the current cell's frame, the grid's pitch and the toolbar buttons. TearDown
 * stops the program, the window manager and the display, then removes recovery files that name
 * this test's database.
 */
#include "OperatorScenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The pause between tries shared by waitUntil, the Xvfb read loop and waitForExit.
constexpr auto pollEvery = 25ms;

// Looks the tool up on this process's PATH. A missing tool records a non-fatal failure and returns
// an empty path, so a QProcess given it starts nothing. startDisplay asserts on each one before
// using it.
QString tool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) ADD_FAILURE() << name.toStdString() << " is missing: run scripts/setup";
    return found;
}

} // namespace

// The condition runs at least once, even with a zero timeout, and once more after the last sleep,
// so a wait may end slightly past its timeout. The sleep blocks this thread, so each condition has
// to fetch its own news, for example by running a process or reading a file.
bool OperatorScenario::waitUntil(const std::function<bool()>& condition,
                                 std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition()) return true;
        if (clock.elapsed() > timeout.count()) return false;
        QThread::msleep(pollEvery.count());
    }
}

// Every child gets environment(), so xdotool, sqlite3 and the others see this test's display and
// home. A timeout kills the process and waits a second for it to end. Standard error is discarded.
std::optional<QString> OperatorScenario::run(const QString& program, const QStringList& arguments,
                                             std::chrono::milliseconds timeout) const {
    QProcess p;
    p.setEnvironment(environment());
    p.start(program, arguments);
    if (!p.waitForFinished(int(timeout.count()))) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    // A crash or a nonzero exit code looks the same as a timeout to callers, so has_value() checks
    // all three.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lies under the home that environment() gives the program, so each test starts with no settings
// and its settings disappear with the work folder.
QString OperatorScenario::settingsFile() const {
    return work_->filePath(u"home/.config/contactos/contactos.conf"_s);
}

// Builds the environment that every child process gets, including the program, xdotool and the
// window manager.
QStringList OperatorScenario::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        // Inherited LC_ and QT_ variables are dropped so the host's locale or Qt settings cannot
        // change the program's look, number format or scale.
        if (name.startsWith(u"LC_"_s) || name.startsWith(u"QT_"_s)) env.remove(name);
    }
    const QString home = work_->filePath(u"home"_s);
    env.insert(u"DISPLAY"_s, display_);
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, work_->filePath(u"run"_s));
    env.insert(u"LANG"_s, u"es_AR.UTF-8"_s);
    env.insert(u"LC_ALL"_s, u"es_AR.UTF-8"_s);
    env.insert(u"LANGUAGE"_s, u"es_AR:es"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"NO_AT_BRIDGE"_s, u"1"_s);
    // Test variables go in after the fixed values, so a test can override them, for example
    // QT_SCALE_FACTOR=2 for double scale.
    for (auto v = programVariables_.cbegin(); v != programVariables_.cend(); ++v)
        env.insert(v.key(), v.value());
    // The desktop's file opener, as Qt finds it.
    env.insert(u"PATH"_s, work_->filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    return env.toStringList();
}

void OperatorScenario::SetUp() {
    // A new folder for each test. QTemporaryDir removes it when work_ is destroyed.
    work_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(work_->isValid());
    for (const char* folder : {"home", "run", "bin", "salida"})
        QDir(work_->path()).mkpath(QString::fromLatin1(folder));
    // Qt expects its runtime folder to be readable by its owner only.
    QFile::setPermissions(work_->filePath(u"run"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Each call to the script appends its first argument as a line to abiertos.txt, which opened()
    // reads back. The script needs execute permission to be found on PATH.
    QFile opener(work_->filePath(u"bin/xdg-open"_s));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(
        u"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n"_s.arg(work_->filePath(u"abiertos.txt"_s))
            .toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Runs last, because startDisplay sets display_, and environment() needs it for the window
    // manager.
    startDisplay();
}

void OperatorScenario::startDisplay() {
    // A fatal assertion here returns from startDisplay, and gtest then skips the test body,
    // because the failure happened in SetUp.
    for (const char* t : {"Xvfb", "openbox", "xdotool", "xmodmap", "import"})
        ASSERT_FALSE(tool(QString::fromLatin1(t)).isEmpty());
    // Xvfb picks a free display itself and tells its number on the descriptor given.
    // No key repeats by itself: on a busy machine a key's release may come late, and a repeated
    // arrow would put the typing into another cell.
    xvfb_.start(tool(u"Xvfb"_s),
                {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s,
                 u"tcp"_s, u"-dpi"_s, u"96"_s, u"-ardelay"_s, u"30000"_s});
    ASSERT_TRUE(xvfb_.waitForStarted(5000));
    QByteArray number;
    // Collects standard output until a newline arrives. If Xvfb exits first, the wait ends at
    // once, so the next assertion can report its stderr instead of waiting the full 30 s.
    ASSERT_TRUE(waitUntil(
        [&] {
            xvfb_.waitForReadyRead(int(pollEvery.count()));
            number += xvfb_.readAllStandardOutput();
            return number.contains('\n') || xvfb_.state() == QProcess::NotRunning;
        },
        30s))
        << "Xvfb gave no display number";
    ASSERT_TRUE(number.contains('\n'))
        << "Xvfb ended: " << xvfb_.readAllStandardError().toStdString();
    // An output of "99\n" gives ":99".
    display_ = u":"_s + QString::fromLatin1(number.trimmed());

    // The window manager is up once it answers for the desktops it manages. On a machine busy
    // with other work its start takes seconds, and now and then it never comes up: it is then
    // started once more.
    const auto managing = [&] {
        return run(tool(u"xdotool"_s), {u"get_num_desktops"_s}, 2s).has_value();
    };
    // Set after display_ is known, so openbox connects to this Xvfb.
    windowManager_.setEnvironment(environment());
    bool up = false;
    for (int attempt = 0; attempt < 2 && !up; ++attempt) {
        if (attempt > 0) {
            windowManager_.kill();
            windowManager_.waitForFinished(5000);
        }
        windowManager_.start(tool(u"openbox"_s), {u"--sm-disable"_s});
        ASSERT_TRUE(windowManager_.waitForStarted(5000));
        // The second attempt is given 30 s instead of 20.
        up = waitUntil(managing, attempt == 0 ? 20s : 30s);
    }
    ASSERT_TRUE(up) << "openbox did not start: "
                    << windowManager_.readAllStandardError().toStdString();
    // Spanish letters on keys of their own (F13 and up): xdotool would otherwise map a key for
    // each letter while typing, and a program may read the key before it learns the new map.
    QStringList keys;
    const char* const letters[] = {
        "aacute Aacute",         "eacute Eacute",         "iacute Iacute",
        "oacute Oacute",         "uacute Uacute",         "ntilde Ntilde",
        "udiaeresis Udiaeresis", "masculine ordfeminine", "questiondown exclamdown"};
    // The nine pairs take keycodes 191 to 199 in order, each with its unshifted and shifted
    // symbol. "aacute Aacute" goes on 191 and "questiondown exclamdown" on 199.
    int code = 191;
    for (const char* l : letters)
        keys << u"-e"_s << u"keycode %1 = %2"_s.arg(code++).arg(QString::fromLatin1(l));
    ASSERT_TRUE(run(tool(u"xmodmap"_s), keys).has_value()) << "xmodmap refused the Spanish letters";
}

// Does nothing for a process that is not running. Otherwise it asks the process to end, and kills
// it if it has not ended within 3 s.
void OperatorScenario::stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

void OperatorScenario::TearDown() {
    // The screenshot is taken before stopProcess, while the display is still up. It captures the
    // whole screen, so a dialog of the program shows too.
    if (HasFailure()) {
        if (!display_.isEmpty()) {
            const QString shot = saveScreenshot(
                QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
            if (!shot.isEmpty())
                std::cerr << "screen at the failure: " << shot.toStdString() << '\n';
        }
        std::cerr << "program's messages:\n"
                  << program_.readAllStandardError().toStdString() << '\n';
    }
    // The program goes first, then the window manager, then the display they both use.
    stopProcess(program_);
    stopProcess(windowManager_);
    stopProcess(xvfb_);
    // The program run from the build keeps the rows it could not write beside itself: a test
    // leaves none of its own there.
    const QDir kept(keptFolder());
    // Only files whose text contains this test's database path are removed, each with the .lock
    // beside it. db_ is null when a test called launch() without start(), and then nothing is
    // removed.
    for (const QString& name : kept.entryList({u"*.json"_s}, QDir::Files)) {
        QFile file(kept.filePath(name));
        if (db_ && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains(db_->path().toUtf8())) {
            file.remove();
            QFile::remove(kept.filePath(name) + u".lock"_s);
        }
    }
}

void OperatorScenario::start(const QString& schema) {
    // The parameters name SQLite as the server, the new database file, and the user admin with an
    // empty password.
    db_ = std::make_unique<TestDatabase>(schema, u"contactos.db"_s);
    launch(u"@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=;"_s.arg(db_->path()));
}

void OperatorScenario::launch(const QString& parameters, bool toGrid) {
    // Stops after a fatal failure, so no window is searched for when the program never started.
    launchOnly(parameters);
    if (HasFatalFailure()) return;
    awaitMainWindow(toGrid);
}

void OperatorScenario::launchOnly(const QString& parameters) {
    parameters_ = parameters;
    program_.setEnvironment(environment());
    program_.setWorkingDirectory(work_->path());
    // The whole parameter string is passed as a single argument.
    program_.start(QStringLiteral(CONTACTOS_PROGRAM), {parameters});
    ASSERT_TRUE(program_.waitForStarted(5000)) << "cannot start " << CONTACTOS_PROGRAM;
}

void OperatorScenario::awaitMainWindow(bool toGrid) {
    // Waits up to 20 s. The click point below is relative to the main window, because click moves
    // the pointer with --window.
    mainWindow_ = waitWindow(u"^CONTACTOS$"_s, 20s);
    ASSERT_FALSE(mainWindow_.isEmpty())
        << "the window did not show: " << program_.readAllStandardError().toStdString();
    // The sort selector has the focus at start: a click on the grid's header gives it to the grid
    // (the grid starts 720 twips, 48 pixels, down the window).
    if (toGrid) click({30, 57});
}

void OperatorScenario::kill() {
    program_.kill();
    program_.waitForFinished(5000);
}

// The folder lies beside the program binary, not in the work folder, so it outlives the test. That
// is why TearDown cleans it.
QString OperatorScenario::keptFolder() {
    return QFileInfo(QStringLiteral(CONTACTOS_PROGRAM)).absolutePath() + u"/recuperacion"_s;
}

// Returns the full paths of the recovery .json files whose bytes contain the UTF-8 text. A missing
// folder gives an empty list.
QStringList OperatorScenario::keptWith(const QString& text) {
    QStringList found;
    const QDir kept(keptFolder());
    for (const QString& file : kept.entryList({u"*.json"_s}, QDir::Files)) {
        QFile f(kept.filePath(file));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
            found << kept.filePath(file);
    }
    return found;
}

bool OperatorScenario::running() const {
    return program_.state() != QProcess::NotRunning;
}

bool OperatorScenario::waitForExit(std::chrono::milliseconds timeout) {
    // The short waitForFinished lets QProcess notice that the program ended. running() covers a
    // program that had already ended, when waitForFinished returns false.
    return waitUntil([&] { return program_.waitForFinished(int(pollEvery.count())) || !running(); },
                     timeout);
}

bool OperatorScenario::closeProgram() {
    // The window is not watched here. Whether closing worked is judged by the process exiting.
    if (!answer(mainWindow_, u"alt+F4"_s, false)) return false;
    // Closing writes the operator's settings and lets go of the database: seconds on a busy
    // machine. A key the window manager missed is pressed again, as the operator would, unless
    // the program answered it with a window of its own.
    if (waitForExit(10s)) return true;
    // Lists every visible window of the program. Only when the main window is the only one is
    // alt+F4 sent again. A question window stops the second key, and the wait below then depends
    // on whoever answers it.
    const std::optional<QString> shown =
        run(tool(u"xdotool"_s),
            {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
             QString::number(program_.processId()), u"--name"_s, u"."_s},
            2s);
    if (shown && shown->split(u'\n', Qt::SkipEmptyParts) == QStringList{mainWindow_})
        answer(mainWindow_, u"alt+F4"_s, false);
    return waitForExit(30s);
}

bool OperatorScenario::waitForStored(const QString& sql, const QString& expected,
                                     std::chrono::milliseconds timeout) {
    QString last;
    // last holds the final value read, so the failure message shows what the database last gave.
    if (waitUntil([&] { return (last = stored(sql)) == expected; }, timeout)) return true;
    ADD_FAILURE() << sql.toStdString() << " gives \"" << last.toStdString() << "\", not \""
                  << expected.toStdString() << '"';
    return false;
}

void OperatorScenario::key(const QString& keys) {
    // The string is split on spaces into separate keys, sent 20 ms apart. "Down Right" sends two
    // keys.
    QStringList arguments{u"key"_s, u"--delay"_s, u"20"_s};
    arguments += keys.split(u' ', Qt::SkipEmptyParts);
    EXPECT_TRUE(run(tool(u"xdotool"_s), arguments).has_value())
        << "xdotool key " << keys.toStdString();
}

void OperatorScenario::typeText(const QString& text) {
    // "--" keeps xdotool from reading text that starts with a dash, such as "-5", as an option.
    EXPECT_TRUE(
        run(tool(u"xdotool"_s), {u"type"_s, u"--delay"_s, u"15"_s, u"--"_s, text}, 30s).has_value())
        << "xdotool type " << text.toStdString();
}

// Rows count from 1 and columns from 0. goTo(3, 1) sends ctrl+Home, Down, Down, Right, and goTo(1,
// 0) stays on the first row's id cell.
void OperatorScenario::goTo(int row, int col) {
    QStringList keys{u"ctrl+Home"_s};
    for (int r = 1; r < row; ++r)
        keys << u"Down"_s;
    for (int c = 0; c < col; ++c)
        keys << u"Right"_s;
    key(keys.join(u' '));
}

// Return opens the editor and ctrl+a selects its text. An empty text is typed as BackSpace,
// because typing nothing would keep the old value. The last Return closes the editor on the cell.
void OperatorScenario::editCell(const QString& text) {
    key(u"Return ctrl+a"_s);
    if (text.isEmpty())
        key(u"BackSpace"_s);
    else
        typeText(text);
    key(u"Return"_s);
}

// Parses xdotool's "KEY=value" lines. "WIDTH=550" sets a width of 550. Lines without '=' match no
// prefix. A failed xdotool run gives a null rect.
QRect OperatorScenario::placement(const QString& window) {
    const std::optional<QString> shell =
        run(tool(u"xdotool"_s),
            {u"getwindowgeometry"_s, u"--shell"_s, window.isEmpty() ? mainWindow_ : window});
    if (!shell) return {};
    QRect r;
    for (const QString& line : shell->split(u'\n')) {
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith(u"X="_s)) r.moveLeft(value);
        if (line.startsWith(u"Y="_s)) r.moveTop(value);
        if (line.startsWith(u"WIDTH="_s)) r.setWidth(value);
        if (line.startsWith(u"HEIGHT="_s)) r.setHeight(value);
    }
    return r;
}

// Reads the current size and asks for it plus dx and dy. --sync waits until the resize has
// happened.
void OperatorScenario::growWindow(int dx, int dy) {
    const std::optional<QString> geometry =
        run(tool(u"xdotool"_s), {u"getwindowgeometry"_s, u"--shell"_s, mainWindow_});
    ASSERT_TRUE(geometry.has_value());
    int width = 0, height = 0;
    for (const QString& line : geometry->split(u'\n')) {
        if (line.startsWith(u"WIDTH="_s)) width = line.mid(6).toInt();
        if (line.startsWith(u"HEIGHT="_s)) height = line.mid(7).toInt();
    }
    ASSERT_TRUE(run(tool(u"xdotool"_s), {u"windowsize"_s, u"--sync"_s, mainWindow_,
                                         QString::number(width + dx), QString::number(height + dy)})
                    .has_value());
}

void OperatorScenario::click(QPoint at, int count) {
    // A synchronous move to where the pointer already is waits for a motion that never comes
    // (a second click on the same toolbar button): the pointer leaves the spot first.
    run(tool(u"xdotool"_s), {u"mousemove"_s, u"--window"_s, mainWindow_,
                             QString::number(at.x() + 7), QString::number(at.y() + 7)});
    // Clicks button 1 count times, 90 ms apart, so a count of 2 is a double click. Coordinates are
    // relative to the main window.
    EXPECT_TRUE(run(tool(u"xdotool"_s),
                    {u"mousemove"_s, u"--sync"_s, u"--window"_s, mainWindow_,
                     QString::number(at.x()), QString::number(at.y()), u"click"_s, u"--repeat"_s,
                     QString::number(count), u"--delay"_s, u"90"_s, u"1"_s})
                    .has_value());
}

// Matches the title as a pattern against visible windows of the program only. When several match,
// the last id listed is used. On a timeout it records a failure and returns an empty string, which
// answer() refuses.
QString OperatorScenario::waitWindow(const QString& titlePattern,
                                     std::chrono::milliseconds timeout) {
    QString found;
    const QStringList search{u"search"_s,
                             u"--all"_s,
                             u"--onlyvisible"_s,
                             u"--pid"_s,
                             QString::number(program_.processId()),
                             u"--name"_s,
                             titlePattern};
    if (!waitUntil(
            [&] {
                const std::optional<QString> ids = run(tool(u"xdotool"_s), search, 2s);
                if (!ids || ids->trimmed().isEmpty()) return false;
                found = ids->split(u'\n', Qt::SkipEmptyParts).last().trimmed();
                return true;
            },
            timeout)) {
        ADD_FAILURE() << "no window \"" << titlePattern.toStdString() << '"';
        return {};
    }
    // Active before anything is typed into it.
    waitUntil(
        [&] {
            // The result of this activation wait is ignored: the id is returned even if activation
            // was never confirmed within 5 s.
            run(tool(u"xdotool"_s), {u"windowactivate"_s, found}, 2s);
            const std::optional<QString> active =
                run(tool(u"xdotool"_s), {u"getactivewindow"_s}, 2s);
            return active && active->trimmed() == found;
        },
        5s);
    return found;
}

bool OperatorScenario::waitWindowGone(const QString& window, std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            const std::optional<QString> visible =
                run(tool(u"xdotool"_s),
                    {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                     QString::number(program_.processId()), u"--name"_s, u"."_s},
                    2s);
            // A failed search counts as gone, as does a list without the window.
            return !visible || !visible->split(u'\n', Qt::SkipEmptyParts).contains(window);
        },
        timeout);
}

// An empty id returns false without sending keys, so a dialog that never appeared does not get its
// keys typed into whatever window is active.
bool OperatorScenario::answer(const QString& window, const QString& keys, bool closes) {
    if (window.isEmpty()) return false;
    run(tool(u"xdotool"_s), {u"windowactivate"_s, u"--sync"_s, window}, 3s);
    key(keys);
    // With closes false, it returns true once the keys are sent, and the caller does its own
    // waiting.
    if (!closes) return true;
    const bool gone = waitWindowGone(window);
    EXPECT_TRUE(gone) << "the window stayed after " << keys.toStdString();
    return gone;
}

bool OperatorScenario::saveAs(const QString& path) {
    const QString dialog = waitWindow(u"^Guardar como"_s);
    if (dialog.isEmpty()) return false;
    // Replaces the proposed file name with the whole path.
    key(u"ctrl+a"_s);
    typeText(path);
    // A completion list may take the first Enter.
    return waitUntil(
        [&] {
            // Enter is pressed again every 1.5 s until the dialog is gone or 10 s have passed.
            key(u"Return"_s);
            return waitWindowGone(dialog, 1500ms);
        },
        10s);
}

// ImageMagick's import writes the window as PNG to its stdout. The id "root" captures the whole
// screen. A timeout or bad data gives a null image.
QImage OperatorScenario::screenshot(const QString& window) {
    QProcess import;
    import.setEnvironment(environment());
    import.start(tool(u"import"_s),
                 {u"-window"_s, window.isEmpty() ? mainWindow_ : window, u"png:-"_s});
    if (!import.waitForFinished(10000)) return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

// Returns an empty path when the capture or the save fails.
QString OperatorScenario::saveScreenshot(const QString& name) {
    const QString folder = QStringLiteral(CONTACTOS_SCENARIO_SHOTS);
    QDir().mkpath(folder);
    const QImage shot = screenshot(u"root"_s);
    const QString path = folder + u'/' + name + u".png"_s;
    return !shot.isNull() && shot.save(path) ? path : QString();
}

// A missing file, meaning nothing has been opened yet, gives an empty list.
QStringList OperatorScenario::opened() const {
    QFile file(work_->filePath(u"abiertos.txt"_s));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList paths;
    // Qt hands the opener a file URL.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        paths << (line.startsWith(u"file:"_s) ? QUrl(line).toLocalFile() : line);
    return paths;
}

namespace {

// The grid frames its current cell with the style's highlight colour.
bool isFrame(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return b > 150 && b - r > 80 && g > 90 && g < 190;
}

} // namespace

// Builds the union of every frame-coloured pixel from y 48 down. Any other pixel of that colour
// widens the box. A null rect means no frame is showing, which tests use to tell that the grid has
// given way.
QRect OperatorScenario::currentCellFrame(const QImage& shot) const {
    // Below the toolbar: the grid starts 720 twips (48 pixels) from the window's top.
    QRect box;
    for (int y = 48; y < shot.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if (isFrame(line[x])) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

OperatorScenario::GridLayout OperatorScenario::measureGrid(int col) {
    GridLayout layout;
    QImage shot;
    // Sends the keys, then takes screenshots until two in a row show the same valid frame. It
    // leaves the last picture in shot.
    const auto frameAfter = [&](const QString& keys, QRect& frame) {
        key(keys);
        // Polled until two pictures in a row agree: the keys have been handled.
        QRect last;
        return waitUntil(
            [&] {
                shot = screenshot().convertToFormat(QImage::Format_RGB32);
                frame = currentCellFrame(shot);
                const bool same = frame.isValid() && frame == last;
                last = frame;
                return same;
            },
            10s);
    };
    QRect first, second;
    QStringList keys{u"ctrl+Home"_s};
    for (int c = 0; c < col; ++c)
        keys << u"Right"_s;
    EXPECT_TRUE(frameAfter(keys.join(u' '), first));
    EXPECT_TRUE(frameAfter(u"Down"_s, second));
    layout.cell = first; // the frame covers the cell, the grid line below it excluded
    // Frame tops at 70 and then 88 give a pitch of 18.
    layout.pitch = second.top() - first.top();
    // Goes back up, so the current cell and shot are on the first row again.
    EXPECT_TRUE(frameAfter(u"Up"_s, first));
    // Down the right end of the column, past the first rows: cells are the base colour with a
    // grid line at each row's foot, until the grid's cells end.
    const int x = layout.cell.right() - 5;
    // With a top of 70 and a pitch of 18, the scan starts at 90. The base colour is taken at 99,
    // and the line colour at 105, row 2's last pixel.
    const int from = layout.cell.top() + layout.pitch + 2;
    const QRgb base = shot.pixel(x, from + layout.pitch / 2);
    const QRgb line = shot.pixel(x, layout.cell.top() + 2 * layout.pitch - 1);
    int y = from;
    while (y < shot.height() && (shot.pixel(x, y) == base || shot.pixel(x, y) == line))
        ++y;
    // The last y whose pixel is still the base colour or the line colour, that is, where the
    // grid's cells end.
    layout.viewportBottom = y - 1;
    return layout;
}

// Scans the right half of the picture, rows 8 to 33, for columns that differ from the background
// by more than 60 in summed channels. Marked columns with gaps of 3 px or less are merged into one
// run. Runs at least 9 px wide count as buttons, centred at y 21.
std::vector<QPoint> OperatorScenario::toolbarButtons(const QImage& image) const {
    const QImage shot = image.convertToFormat(QImage::Format_RGB32);
    // The toolbar lies at the top right (120 twips down, 390 high): columns with pixels other
    // than the window's background are its icons.
    const int top = 8, bottom = 34;
    const QRgb background = shot.pixel(shot.width() - 4, top + 2);
    const auto differs = [&](QRgb p) {
        return std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                   std::abs(qBlue(p) - qBlue(background)) >
               60;
    };
    std::vector<std::pair<int, int>> runs;
    for (int x = shot.width() / 2; x < shot.width(); ++x) {
        bool marked = false;
        for (int y = top; y < bottom && !marked; ++y)
            marked = differs(shot.pixel(x, y));
        if (!marked) continue;
        if (!runs.empty() && x - runs.back().second <= 3)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    std::vector<QPoint> centres;
    for (const auto& [from, to] : runs) {
        if (to - from >= 8) centres.emplace_back((from + to) / 2, (top + bottom) / 2);
    }
    // Keeps the last three, which are the rightmost. Callers index 0 to 2 and expect exactly
    // three.
    if (centres.size() > 3) centres.erase(centres.begin(), centres.end() - 3);
    return centres;
}
