/*
 * Carries a telnet session over a Qt TCP socket. Connect blocks in a local event loop until the
 * socket connects, fails or times out; after that, readyRead drives Receive, which reads 1024-byte
 * chunks into ScanTelnet. ScanTelnet hands plain runs to onData and keeps a command split across
 * chunks in pending_ for the next call. It answers a terminal-type request itself and routes WILL,
 * WONT and DO to the Answer methods, which set option flags and reply only on a change. Sockets
 * given up by Close or Disconnect stay in a process-wide set until deleted, and a post routine
 * deletes any still there as the application object is destroyed.
 */
#include "wextn/telnet.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <set>

namespace wextn {

namespace {

// IAC introduces every command; the verbs and the subnegotiation brackets SB and SE follow it.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;
// Subcommands of the terminal-type subnegotiation: the host sends SEND and the reply carries IS.
constexpr unsigned char IS = 0, SEND = 1;

// For example, Command(DONT, 5) gives the three bytes 255, 254, 5.
std::string Command(unsigned char verb, unsigned char option) {
    return std::string{static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
}

// A 16-bit value in a subnegotiation, its bytes 255 doubled.
void AppendShort(std::string &out, int value) {
    // The high byte goes first. For example, 255 columns gives 0x00, 0xFF, 0xFF, and 256 gives
    // 0x01, 0x00.
    for (unsigned char b : {static_cast<unsigned char>((value >> 8) & 0xFF),
                            static_cast<unsigned char>(value & 0xFF)}) {
        out += static_cast<char>(b);
        if (b == IAC) out += static_cast<char>(IAC);
    }
}

// Sockets let go of (closed, or closing with the peer) that have not gone
// yet: they go by deleteLater, which runs only while an event loop does.
// Those left as the application object ends (the user left the program
// with a terminal connected) go then, while the application is still there.
std::set<QTcpSocket *> &LetGo() {
    // Allocated and never freed, so the set can still be used from the post routine and from
    // destroyed handlers, however late static objects are torn down.
    static auto *sockets = new std::set<QTcpSocket *>;
    return *sockets;
}

void EndSocketsLetGo() {
    const std::set<QTcpSocket *> left = std::move(LetGo());
    // A moved-from set is valid but unspecified; clear leaves it empty for any later LetGoOf.
    LetGo().clear();
    for (QTcpSocket *socket : left) {
        // Removing every connection of the socket first keeps the connection lambdas and the erase
        // handler from running during abort and delete.
        socket->disconnect();
        socket->abort();
        delete socket;
    }
}

void LetGoOf(QTcpSocket *socket) {
    // The static initialiser registers the post routine on the first call only; the comma
    // expression yields true.
    static const bool ended = (qAddPostRoutine(EndSocketsLetGo), true);
    (void)ended;
    LetGo().insert(socket);
    // When deleteLater destroys the socket, the socket leaves the set.
    QObject::connect(socket, &QObject::destroyed, [socket] { LetGo().erase(socket); });
}

} // namespace

TelnetConnection::TelnetConnection() = default;

TelnetConnection::~TelnetConnection() {
    Close();
}

bool TelnetConnection::IsOpen() const {
    // Returns false with no socket (before Connect, after Close or Disconnect) and also while a
    // socket is still connecting or closing.
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool TelnetConnection::Connect(const std::string &host, int port, int timeoutMs) {
    // A failed attempt's socket goes before the next.
    Close();
    // Flags return to a new connection's values before any byte of this connection is scanned.
    ResetNegotiation();
    socket_ = new QTcpSocket;
    QEventLoop loop;
    bool connected = false;
    // The lambdas capture locals by reference. Using loop as the context drops these connections
    // when loop is destroyed at return, so a late signal cannot reach them.
    QObject::connect(socket_, &QTcpSocket::connected, &loop, [&] {
        connected = true;
        loop.quit();
    });
    QObject::connect(socket_, &QTcpSocket::errorOccurred, &loop, [&] { loop.quit(); });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    socket_->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
    // Waiting happens only while the attempt is still pending; a socket already back to
    // unconnected has nothing to wait for.
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!connected) {
        // Close discards the failed socket and clears socket_, so IsOpen reports false.
        Close();
        return false;
    }
    // Low delay disables Nagle's algorithm, so single keystrokes go out without being held for
    // batching.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Using the socket as context ties these handlers to the socket's life; Close and Disconnect
    // also remove them with disconnect().
    QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this] { Receive(); });
    QObject::connect(socket_, &QTcpSocket::disconnected, socket_, [this] {
        // Bytes still buffered when the host closes are scanned before onClosed is called.
        Receive();
        if (onClosed) onClosed();
    });
    // What arrived with the connection is read at once.
    if (socket_->bytesAvailable() > 0) QTimer::singleShot(0, socket_, [this] { Receive(); });
    return true;
}

void TelnetConnection::Disconnect() {
    if (!socket_) return;
    // Our side is done: what was typed still goes out, what is still
    // arriving is dropped.
    QTcpSocket *socket = socket_;
    // socket_ is cleared first, so Write, Receive and IsOpen stop seeing this socket at once.
    socket_ = nullptr;
    // A half-received command goes with the dropped data.
    pending_.clear();
    socket->disconnect();
    socket->readAll();
    LetGoOf(socket);
    // The socket deletes itself once the close completes and stays in LetGo until then.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Whatever the host keeps sending during the close is read and discarded, so it does not pile
    // up.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    socket->disconnectFromHost();
    // If disconnectFromHost already left the socket unconnected, deletion is scheduled here
    // directly.
    if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

void TelnetConnection::Close() {
    if (!socket_) return;
    QTcpSocket *socket = socket_;
    socket_ = nullptr;
    socket->disconnect();
    // Unlike Disconnect, abort drops unsent and unread bytes at once.
    socket->abort();
    LetGoOf(socket);
    socket->deleteLater();
}

void TelnetConnection::Receive() {
    if (!socket_) return;
    char buffer[1024];
    for (;;) {
        // onData or a reply can lead a caller to Close or Disconnect, which clears socket_; the
        // check stops the loop from reading a socket that has been given up.
        if (!socket_) return;
        const qint64 n = socket_->read(buffer, sizeof buffer);
        // Zero means the buffer is empty and -1 means an error; either one ends this round until
        // the next readyRead.
        if (n <= 0) return;
        ScanTelnet(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

void TelnetConnection::Write(std::string_view bytes) {
    if (bytes.empty()) return;
    // onSent sees the bytes even with no open socket, so replies can be observed without a
    // connection.
    if (onSent) onSent(bytes);
    // The socket keeps what it cannot send at once and sends it when it can.
    if (IsOpen()) socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TelnetConnection::SendCommand(std::string_view bytes) {
    Write(bytes);
}

void TelnetConnection::SendData(std::string_view bytes) {
    // Most data holds no 255 byte and is written as it stands, without a copy.
    if (bytes.find(static_cast<char>(IAC)) == std::string_view::npos) {
        Write(bytes);
        return;
    }
    std::string doubled;
    doubled.reserve(bytes.size() + 4);
    for (char ch : bytes) {
        doubled += ch;
        if (static_cast<unsigned char>(ch) == IAC) doubled += ch;
    }
    Write(doubled);
}

void TelnetConnection::ResetNegotiation() {
    RemoteEcho = true;
    RemoteSuppressGoAhead = RemoteBinary = false;
    LocalBinary = LocalSuppressGoAhead = LocalTerminalType = false;
    pending_.clear();
}

void TelnetConnection::ScanTelnet(std::string_view received) {
    // A command cut by the previous block is put in front. For example, pending_ holding IAC DO
    // and a block starting with 31 join into IAC DO NAWS.
    std::string joined;
    std::string_view block = received;
    if (!pending_.empty()) {
        joined = pending_ + std::string(received);
        pending_.clear();
        block = joined;
    }
    const size_t count = block.size();
    size_t p = 0;
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(block[i]); };
    while (p < count) {
        const size_t iac = block.find(static_cast<char>(IAC), p);
        if (iac == std::string_view::npos) {
            if (onData) onData(block.substr(p));
            return;
        }
        // Plain bytes before the IAC are handed on first, which keeps them in order.
        if (iac > p && onData) onData(block.substr(p, iac - p));
        // The rest of a command comes with the next block.
        auto cut = [&](size_t needed) {
            // needed counts the bytes that must follow the IAC. For example, IAC WILL as the last
            // two bytes gives count = iac + 2, and cut(2) finds iac + 2 < count false, so both
            // bytes wait in pending_.
            if (iac + needed < count) return false;
            pending_ = std::string(block.substr(iac));
            return true;
        };
        if (cut(1)) return;
        const unsigned char c = byteAt(iac + 1);
        switch (c) {
        // For IAC SB TTYPE SEND IAC SE, p lands on the closing IAC SE, which the default case
        // drops on the next pass.
        case SB: {
            if (cut(2)) return;
            const size_t i = iac + 2;
            if (byteAt(i) == TTYPE) {
                if (cut(3)) return;
                if (byteAt(i + 1) == SEND) {
                    std::string reply{static_cast<char>(IAC), static_cast<char>(SB),
                                      static_cast<char>(TTYPE), static_cast<char>(IS)};
                    reply += TerminalType;
                    reply += static_cast<char>(IAC);
                    reply += static_cast<char>(SE);
                    SendCommand(reply);
                }
                p = i + 2;
            } else {
                p = i + 1;
            }
            break;
        }
        case WILL:
        case WONT:
        case DO:
        case DONT:
            if (cut(2)) return;
            // A DONT is consumed with no reply.
            if (c == WILL) AnswerWill(byteAt(iac + 2));
            if (c == WONT) AnswerWont(byteAt(iac + 2));
            if (c == DO) AnswerDo(byteAt(iac + 2));
            p = iac + 3;
            break;
        default:
            p = iac + 2;
            break; // IAC IAC, SE and the others: both bytes dropped
        }
    }
}

// BINARY, ECHO and SGA are accepted and any other option is refused with DONT. A state already
// held gets no reply, which ends negotiation loops; for example, WILL ECHO on a new connection is
// not answered, because RemoteEcho starts true.
void TelnetConnection::AnswerWill(unsigned char option) {
    bool *flag = option == BINARY ? &RemoteBinary
                 : option == ECHO ? &RemoteEcho
                 : option == SGA  ? &RemoteSuppressGoAhead
                                  : nullptr;
    if (!flag) {
        SendCommand(Command(DONT, option));
        return;
    }
    if (*flag) return;
    *flag = true;
    SendCommand(Command(DO, option));
}

void TelnetConnection::AnswerWont(unsigned char option) {
    // BINARY is not in this list, so WONT BINARY is answered with DONT and RemoteBinary keeps its
    // value.
    bool *flag = option == ECHO ? &RemoteEcho : option == SGA ? &RemoteSuppressGoAhead : nullptr;
    if (!flag) {
        SendCommand(Command(DONT, option));
        return;
    }
    if (!*flag) return;
    *flag = false;
    SendCommand(Command(DONT, option));
}

void TelnetConnection::AnswerDo(unsigned char option) {
    // NAWS keeps no flag, so every DO NAWS is answered with WILL and a fresh size. Without
    // windowSize the size is 80 by 24.
    if (option == NAWS) {
        SendCommand(Command(WILL, NAWS));
        int columns = 80, rows = 24;
        if (windowSize) windowSize(columns, rows);
        std::string size{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(NAWS)};
        AppendShort(size, columns);
        AppendShort(size, rows);
        size += static_cast<char>(IAC);
        size += static_cast<char>(SE);
        SendCommand(size);
        return;
    }
    bool *flag = option == BINARY  ? &LocalBinary
                 : option == SGA   ? &LocalSuppressGoAhead
                 : option == TTYPE ? &LocalTerminalType
                                   : nullptr;
    if (!flag) {
        SendCommand(Command(WONT, option));
        return;
    }
    // A second DO for an option already on gets no reply.
    if (*flag) return;
    *flag = true;
    SendCommand(Command(WILL, option));
}

} // namespace wextn
