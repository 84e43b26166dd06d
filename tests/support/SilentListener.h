#pragma once

#include <QString>

// A server that takes connections and never says a word: a TCP socket listening on a free
// loopback port whose connections the system accepts and nobody reads or answers. A client's
// connect succeeds at once and then waits for a reply that never comes. Closed with the object.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port"
    QString server() const;

    // A loopback port where nothing listens (connections are refused at once).
    static int closedPort();

private:
    int socket_ = -1;
    int port_ = 0;
};
