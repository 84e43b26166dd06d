#pragma once

#include "contacts/load/LoadBlocks.h"
#include "data/ado/Recordset.h"

#include "shared/RuntimeError.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace ado {
class Connection;
class RecordFeed;
} // namespace ado
class GridSource;
class RecordsetGridSource;

// The window's data control `data1`: a connection string, a record source and its command type;
// Refresh runs the record source on a connection of its own and holds the resulting recordset,
// which the grid shows. A failed Refresh raises RuntimeError and keeps the previous recordset.
//
// Where the provider reads a statement beside others, the rows after the first block are read
// on a worker thread, on a second connection of the control's, and handed to the window's thread
// in blocks (LoadBlocks): the window never waits for the database while the operator works.
class DataControl final : public QObject {
    Q_OBJECT
public:
    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    QString ConnectionString() const { return connectionString_; }
    void setConnectionString(const QString& text);
    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString& source) { recordSource_ = source; }
    long CommandType() const { return commandType_; }
    void setCommandType(long type) { commandType_ = type; }

    // Runs the record source anew (a load already going on is stopped first) and reads its first
    // block of rows: `refreshed` tells that the recordset was replaced, with those rows in it.
    // The rest of the rows come while the event loop runs, each block told by `rowsRead`;
    // `loadEnded` tells the end. A table-type source that holds a complete SELECT statement (the
    // filter's) runs as the statement it is.
    void Refresh();
    // True while rows are still being read.
    bool Loading() const;
    // Reads the rest of the rows now, with the busy cursor; a wait that lasts shows a window
    // whose button stops the load. False when the rows could not all be read: a failure
    // (already told), or the operator stopped the load.
    bool FinishLoad();
    // The same for a write, which nothing may enter meanwhile: the window does not answer (no
    // event is handled) until the rows are in, and the load cannot be stopped.
    bool FinishLoadBeforeWrite();
    // Stops the load: the rows read so far stay in the recordset (`loadEnded(false)`).
    void StopLoad();
    // Rows read so far (the recordset's records as read from the database).
    long RowsRead() const;
    // Rows the first block holds, and how long the worker reads for before it hands a block
    // over (0: one look at the clock's worth of rows a block).
    void setFirstBlock(long rows) { firstBlock_ = rows; }
    void setStepMilliseconds(int ms) { stepMs_ = ms; }
    // How long FinishLoad waits before it shows its window.
    void setWaitDialogMilliseconds(int ms) { waitDialogMs_ = ms; }
    // The current recordset (closed until the first Refresh).
    ado::Recordset& Recordset() { return *recordset_; }
    // The recordset's rows as the grid shows them: the rows read so far, growing with each block
    // of the load (the same source until the next Refresh).
    std::shared_ptr<const GridSource> gridSource() const;

Q_SIGNALS:
    // A Refresh begins (before the statement runs).
    void loadStarted();
    // The recordset was replaced by a Refresh.
    void refreshed();
    // More rows were read: the recordset holds `rows` rows now.
    void rowsRead(long rows);
    // The load ended: with every row (`complete`), or stopped by the operator or by a failure.
    void loadEnded(bool complete);

private:
    // Opens `connection` from the connection string unless it is open on it already.
    void openOn(std::unique_ptr<ado::Connection>& connection, QString& openedWith);
    // The worker's blocks came: into the grid they go.
    void blocksCame();
    void startWorker(std::unique_ptr<ado::RecordFeed> feed);
    // Ends the worker's load and waits for its thread (its statement closes with it).
    void stopWorker();
    // Puts the blocks that came into the recordset; true once the last one is in (or the load
    // failed: told, and ended).
    bool takeBlocks();
    // Waits for the rest of the rows, `progress` told between blocks (false: stop).
    bool waitForTheRest(const std::function<bool(long)>& progress);
    // Tells the rows read so far, unless they were told a moment ago and `now` is false.
    void showRowsRead(bool now = false);
    void endLoad(bool complete);
    void readFailed(const RuntimeError& failure);

    QString connectionString_;
    QString recordSource_;
    long commandType_ = 8;
    std::unique_ptr<ado::Connection> connection_;
    // The worker's while a load runs, the control's between loads.
    std::unique_ptr<ado::Connection> reader_;
    QString openedWith_;
    QString readerOpenedWith_;

    std::unique_ptr<ado::Recordset> recordset_;
    std::shared_ptr<RecordsetGridSource> source_;
    LoadBlocks blocks_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    bool loading_ = false;
    bool complete_ = false; // how the last load ended
    long firstBlock_ = 2000;
    int stepMs_ = 40;
    int waitDialogMs_ = 700;
    QElapsedTimer shown_; // since the rows read were last told
};
