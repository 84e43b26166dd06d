#include "SilentListener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket bound to a free loopback port; its number goes into `port`.
int boundSocket(int& port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s);
        return -1;
    }
    port = ntohs(address.sin_port);
    return s;
}

} // namespace

SilentListener::SilentListener() {
    socket_ = boundSocket(port_);
    // The backlog takes the connections: the system completes them without an accept().
    if (socket_ < 0 || ::listen(socket_, 16) != 0) ADD_FAILURE() << "no loopback listener";
}

SilentListener::~SilentListener() {
    if (socket_ >= 0) ::close(socket_);
}

QString SilentListener::server() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

int SilentListener::closedPort() {
    int port = 0;
    const int s = boundSocket(port);
    // A port the system just gave out and took back: nothing listens there.
    if (s >= 0) ::close(s);
    return port;
}
