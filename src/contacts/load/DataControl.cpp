#include "contacts/load/DataControl.h"

#include "contacts/BusyCursor.h"
#include "contacts/TaskProgress.h"
#include "contacts/cells/RecordsetGridSource.h"
#include "contacts/export/ExportNames.h"
#include "data/ado/Connection.h"
#include "data/ado/FetchProgress.h"
#include "data/ado/Link.h"
#include "data/ado/RowStore.h"

#include "shared/Prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <new>

using namespace std::chrono_literals;

namespace {

// Rows read between two looks at the clock.
constexpr long rowsBetweenLooks = 1024;
// The rows read so far are shown once in this many blocks' length while a load goes on.
constexpr int stepsBetweenShows = 5;

// What stopped a worker's read, as the window tells it.
RuntimeError failureOf(const std::exception& e) {
    if (const auto* runtime = dynamic_cast<const RuntimeError*>(&e)) return *runtime;
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return RuntimeError(7, QStringLiteral("No hay memoria suficiente para leer la tabla."));
    return RuntimeError(5, QString::fromLocal8Bit(e.what()));
}

} // namespace

DataControl::DataControl(QObject* parent)
    : QObject(parent), recordset_(std::make_unique<ado::Recordset>()) {}

DataControl::~DataControl() {
    stopWorker();
}

void DataControl::setConnectionString(const QString& text) {
    connectionString_ = text;
}

void DataControl::openOn(std::unique_ptr<ado::Connection>& connection, QString& openedWith) {
    if (connection && openedWith == connectionString_ && connection->State() == ado::adStateOpen)
        return;
    auto opened = std::make_unique<ado::Connection>();
    opened->setCursorLocation(ado::adUseClient);
    opened->Open(connectionString_);
    connection = std::move(opened);
    openedWith = connectionString_;
}

void DataControl::Refresh() {
    StopLoad();
    Q_EMIT loadStarted();
    openOn(connection_, openedWith_);
    // Where the provider reads a statement beside others, the statement runs on the reader's
    // connection, whose rows the worker then reads on alone; writes go through the control's.
    ado::Link* link = connection_->link();
    const bool apart = link && link->readsBesideOtherStatements();
    if (apart) openOn(reader_, readerOpenedWith_);
    ado::Connection& readOn = apart ? *reader_ : *connection_;
    const QString source = recordSource_.trimmed();
    const bool statement = source.startsWith(QStringLiteral("SELECT "), Qt::CaseInsensitive) ||
                           source.startsWith(QStringLiteral("SELECT\t"), Qt::CaseInsensitive);
    const long options = statement ? ado::adCmdText : commandType_;
    auto next = std::make_unique<ado::Recordset>();
    std::unique_ptr<ado::RecordFeed> feed;
    {
        // Where every row comes at once (servers that read no other statement meanwhile), a long
        // load keeps the window painted; the operator's input waits until it is done.
        struct Repaint {
            ado::FetchProgress previous = ado::setFetchProgress(
                [](long) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
            BusyCursor busy;
            ~Repaint() { ado::setFetchProgress(std::move(previous)); }
        } repaint;
        feed = next->OpenPartly(recordSource_, readOn, ado::adOpenStatic, ado::adLockOptimistic,
                                options, firstBlock_);
    }
    if (apart && next->State() == ado::adStateOpen) next->setActiveConnection(*connection_);
    recordset_ = std::move(next);
    source_ = recordset_->State() == ado::adStateOpen
                  ? std::make_shared<RecordsetGridSource>(recordset_->rows())
                  : nullptr;
    // The worker starts before the grid takes the first rows, so that the grid sees the load
    // going on; its blocks come once the event loop runs.
    const bool rest = feed != nullptr;
    if (rest) startWorker(std::move(feed));
    Q_EMIT refreshed();
    if (!rest) endLoad(true);
}

void DataControl::startWorker(std::unique_ptr<ado::RecordFeed> feed) {
    // The rows stay the worker's until the window's thread puts them into the recordset.
    feed->readApart();
    const std::uint64_t generation = blocks_.begin();
    loading_ = true;
    stopping_ = false;
    shown_.start();
    const int stepMs = stepMs_;
    // The worker touches the feed (and through it the reader's connection), the blocks and the
    // stop flag alone; the window's thread takes the reader back once the worker is joined.
    worker_ = std::thread([this, generation, stepMs, feed = std::move(feed)] {
        const auto hand = [&](LoadBlocks::Block block) {
            if (!blocks_.put(std::move(block))) return false;
            QMetaObject::invokeMethod(this, &DataControl::blocksCame, Qt::QueuedConnection);
            return true;
        };
        QElapsedTimer clock;
        for (;;) {
            bool ended = false;
            try {
                clock.start();
                do {
                    ended = feed->read(rowsBetweenLooks);
                } while (!ended && !stopping_ && clock.elapsed() < stepMs);
            } catch (const std::exception& e) {
                hand({generation, feed->takeRows(blocks_.room()), true, failureOf(e)});
                return;
            }
            if (stopping_ ||
                !hand({generation, feed->takeRows(blocks_.room()), ended, std::nullopt}) || ended)
                return;
        }
    });
}

void DataControl::stopWorker() {
    stopping_ = true;
    blocks_.end();
    if (worker_.joinable()) worker_.join();
}

void DataControl::blocksCame() {
    if (loading_ && !takeBlocks()) showRowsRead();
}

bool DataControl::takeBlocks() {
    for (LoadBlocks::Block& block : blocks_.take()) {
        if (!loading_) return true;
        try {
            if (block.rows) recordset_->AppendRows(*block.rows, block.last && !block.failure);
            if (!block.last) blocks_.giveBack(std::move(block.rows));
        } catch (const RuntimeError& e) {
            readFailed(e);
            return true;
        }
        if (block.failure) {
            readFailed(*block.failure);
            return true;
        }
        if (block.last) {
            endLoad(true);
            return true;
        }
    }
    return !loading_;
}

bool DataControl::waitForTheRest(const std::function<bool(long)>& progress) {
    while (loading_) {
        if (takeBlocks()) break;
        showRowsRead();
        if (progress && !progress(RowsRead())) {
            StopLoad();
            return false;
        }
        blocks_.waitForBlock(20ms);
    }
    return complete_;
}

bool DataControl::FinishLoad() {
    if (!loading_) return true;
    BusyCursor busy;
    // A wait that lasts shows a window whose button stops the load: what waited goes on with the
    // rows read.
    const ExportNames::Progress progress = TaskProgress::dialog(
        qobject_cast<QWidget*>(parent()), QStringLiteral("Leyendo la tabla"),
        QStringLiteral(
            "Leyendo el resto de la tabla: %1 filas leídas.\n\nCancelar deja de leerla y "
            "sigue con las filas ya leídas."),
        std::chrono::milliseconds(waitDialogMs_));
    return waitForTheRest([&](long rows) { return progress(rows, -1); });
}

bool DataControl::FinishLoadBeforeWrite() {
    if (!loading_) return true;
    BusyCursor busy;
    return waitForTheRest({});
}

void DataControl::StopLoad() {
    if (!loading_) return;
    endLoad(false);
}

void DataControl::endLoad(bool complete) {
    loading_ = false;
    complete_ = complete;
    stopWorker();
    showRowsRead(true);
    Q_EMIT loadEnded(complete);
}

void DataControl::readFailed(const RuntimeError& failure) {
    // The rows read stay: they are what the database gave, and the operator may reload.
    endLoad(false);
    prompts().message(
        QStringLiteral("No se pudo terminar de leer la tabla: se leyeron %L1 filas.\n\n%2\n\n"
                       "Las filas leídas quedan en la grilla; «Recargar» vuelve a leerla entera.")
            .arg(RowsRead())
            .arg(failure.description()),
        QStringLiteral("Aviso al operador"), Prompt::Buttons::Ok, Prompt::Icon::Exclamation);
}

bool DataControl::Loading() const {
    return loading_;
}

long DataControl::RowsRead() const {
    return source_ ? source_->rowCount() : 0;
}

void DataControl::showRowsRead(bool now) {
    if (!source_) return;
    // Each growth of the grid costs its view in proportion to the rows there are (the row
    // positions are worked out again): a few a second show the load as well as one a block.
    if (!now && shown_.isValid() && shown_.elapsed() < qint64(stepsBetweenShows) * stepMs_) return;
    shown_.start();
    // Records a write adds later are the grid's own rows, not the source's: only the load's count.
    source_->setRowCount(int(recordset_->rows()->rowCount()));
    Q_EMIT rowsRead(RowsRead());
}

std::shared_ptr<const GridSource> DataControl::gridSource() const {
    return source_;
}
